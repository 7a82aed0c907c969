/*
 * Checks how the nodes of the device tree are compared, added, removed, copied, freed and dragged.
 * Parents hold their children through shared pointers, while the links from channel to device,
 * device to group and polling entry to group are weak. Equality depends on the type: channels
 * match by id, devices by object, and removing a child or finding a key in a hashed set follows
 * that rule. The two helpers build nodes with fixed connection values but attach them to no
 * parent, so a test that needs children calls addChildren itself.
 */
#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "core/model/Group.h"
#include "core/model/Poll.h"

#include <QMimeData>
#include <gtest/gtest.h>

#include <unordered_set>

namespace {

// Recorders made here have id 7 and the same address, so two with one name differ only as objects,
// which the identity test relies on. The last argument leaves the recorder without a group.
std::shared_ptr<CDevice> makeRecorder(const QString& name, int channels)
{
    return std::make_shared<CDevice>(7, name, DeviceTypeNVR, QStringLiteral("10.0.0.2"), 80,
        QStringLiteral("admin"), QStringLiteral("secret"), 80, QStringLiteral("00:11:22:33:44:55"), QString(),
        0, channels, nullptr);
}

// The device passed in only becomes the channel's way back; the channel is not added to its
// children. The -1 is the patrol group id, the same value a default channel holds.
std::shared_ptr<Channel> makeChannel(int id, const QString& name, const std::shared_ptr<CDevice>& device)
{
    return std::make_shared<Channel>(id, name, 0, 0, 0, 0, QString(), QString(), -1, device);
}

} // namespace

TEST(TreeNodeTest, NewNodesAreUnstoredAndHaveAnEmptyChildList)
{
    const CDevice device;
    EXPECT_EQ(device.uniqueId, -1);
    EXPECT_TRUE(device.children.isEmpty());
    EXPECT_FALSE(device.isOnline());
    // A weak pointer that was never set also reports expired, so this covers a device that had no
    // group from the start.
    EXPECT_TRUE(device.group.expired());
    const Channel channel;
    EXPECT_EQ(channel.patrolGroupId, -1);
    EXPECT_TRUE(channel.device.expired());
}

TEST(TreeNodeTest, AddChildrenAppendsInOrderAndKeepsWhatIsThere)
{
    // The 3 is only the declared channel count and creates no nodes, so the three children found
    // below come from the two addChildren calls.
    auto device = makeRecorder(QStringLiteral("nvr"), 3);
    auto first = makeChannel(1, QStringLiteral("a"), device);
    auto second = makeChannel(2, QStringLiteral("b"), device);
    device->addChildren({ first });
    // `first` is already a child and is appended once more, giving first, second, first: adding
    // neither drops duplicates nor replaces the list.
    device->addChildren({ second, first });
    ASSERT_EQ(device->children.size(), 3);
    EXPECT_EQ(device->children[0], first);
    EXPECT_EQ(device->children[1], second);
    EXPECT_EQ(device->children[2], first);
}

TEST(TreeNodeTest, ChannelsAreEqualByIdAndRemovingOneRemovesEveryEqualChild)
{
    auto device = makeRecorder(QStringLiteral("nvr"), 2);
    auto stored = makeChannel(5, QStringLiteral("front door"), device);
    auto readAgain = makeChannel(5, QStringLiteral("renamed"), device);
    auto other = makeChannel(6, QStringLiteral("yard"), device);

    EXPECT_TRUE(stored->isEqual(*readAgain));
    // Equal nodes have to hash alike, or a hashed set would look for the same channel in the wrong
    // bucket and miss it.
    EXPECT_EQ(stored->hash(), readAgain->hash());
    EXPECT_FALSE(stored->isEqual(*other));

    device->addChildren({ stored, other, readAgain });
    // The argument serves only as a key for the comparison. Both children with id 5, at positions
    // 0 and 2, go, although one has another name, and the child with id 6 stays.
    device->removeChild(*readAgain);
    ASSERT_EQ(device->children.size(), 1);
    EXPECT_EQ(device->children[0], other);
}

TEST(TreeNodeTest, DevicesAndGroupsCompareByIdentity)
{
    auto a = makeRecorder(QStringLiteral("same"), 1);
    auto b = makeRecorder(QStringLiteral("same"), 1);
    EXPECT_TRUE(a->isEqual(*a));
    // Both have id 7 and equal fields, so only a comparison of the objects themselves tells them
    // apart.
    EXPECT_FALSE(a->isEqual(*b));

    // A channel is never equal to a device that happens to carry its id.
    auto channel = makeChannel(a->uniqueId, QStringLiteral("c"), a);
    EXPECT_FALSE(channel->isEqual(*a));

    auto root = std::make_shared<Group>(-1, QStringLiteral("root"), GroupTypeRoot, QString());
    root->addChildren({ a, b });
    // If devices were matched by id, this would take out `a` as well and leave the root empty.
    root->removeChild(*b);
    ASSERT_EQ(root->children.size(), 1);
    EXPECT_EQ(root->children[0], a);
}

TEST(TreeNodeTest, ChannelsServeAsSetKeysById)
{
    auto device = makeRecorder(QStringLiteral("nvr"), 2);
    // The keys are pointers to the base class, so the hash and the comparison have to reach the
    // channel's own rule through the node instead of using the pointer's address.
    std::unordered_set<std::shared_ptr<TreeNode>, TreeNodeHash, TreeNodeEqual> keys;
    keys.insert(makeChannel(3, QStringLiteral("x"), device));
    keys.insert(makeChannel(3, QStringLiteral("y"), device));
    keys.insert(makeChannel(4, QStringLiteral("z"), device));
    // Ids 3, 3 and 4 make two keys; the second insert with id 3 changes nothing, so the channel
    // named x remains the key.
    EXPECT_EQ(keys.size(), 2u);
    // The probe has neither a name nor a device, which shows that the lookup uses neither.
    EXPECT_EQ(keys.count(makeChannel(4, QString(), nullptr)), 1u);
}

TEST(TreeNodeTest, CopiedChannelKeepsFieldsAndDeviceButNotIconOrChildren)
{
    auto device = makeRecorder(QStringLiteral("nvr"), 4);
    auto channel = std::make_shared<Channel>(
        9, QStringLiteral("nvr_CH3"), 0, 2, 0, 0, QStringLiteral("12"), QStringLiteral("34"), 17, device);
    channel->image = QImage(4, 4, QImage::Format_RGB32);
    // The source gets an icon and a child so that the two checks for emptiness on the copy cannot
    // pass by default.
    channel->addChildren({ makeChannel(10, QStringLiteral("stray"), device) });

    const auto copy = channel->copy();
    // This compares pointers, so it asks for a separate object; isEqual would call the two equal
    // because both have id 9.
    EXPECT_NE(copy, channel);
    EXPECT_EQ(copy->uniqueId, 9);
    EXPECT_EQ(copy->name, QStringLiteral("nvr_CH3"));
    EXPECT_EQ(copy->logicId, 2);
    EXPECT_EQ(copy->mapX, QStringLiteral("12"));
    EXPECT_EQ(copy->mapY, QStringLiteral("34"));
    EXPECT_EQ(copy->patrolGroupId, 17);
    EXPECT_EQ(copy->device.lock(), device);
    EXPECT_TRUE(copy->image.isNull());
    EXPECT_TRUE(copy->children.isEmpty());
}

TEST(TreeNodeTest, CopiedDeviceKeepsFieldsAndOnlineFlagWithItsOwnChannels)
{
    auto group = std::make_shared<Group>(3, QStringLiteral("floor 1"), GroupTypeDevice, QString());
    auto device = std::make_shared<CDevice>(7, QStringLiteral("door"), DeviceTypeIPC,
        QStringLiteral("127.0.0.9"), 8000, QStringLiteral("admin"), QStringLiteral("pw"), 554,
        QStringLiteral("001201000009"), QStringLiteral("UID-9"), 0, 1, group);
    // The flag is set after construction, so a copy that only repeated the constructor arguments
    // above could lose it.
    device->setOnline(true);
    device->addChildren({ makeChannel(10, QStringLiteral("door"), device) });

    const auto copy = device->copy();
    EXPECT_NE(copy, device);
    EXPECT_EQ(copy->uniqueId, 7);
    EXPECT_EQ(copy->name, QStringLiteral("door"));
    EXPECT_EQ(copy->ip, QStringLiteral("127.0.0.9"));
    EXPECT_EQ(copy->port, 8000);
    EXPECT_EQ(copy->userPsw, QStringLiteral("pw"));
    EXPECT_EQ(copy->serialNumber, QStringLiteral("UID-9"));
    EXPECT_EQ(copy->channelCount, 1);
    EXPECT_EQ(copy->group.lock(), group);
    EXPECT_TRUE(copy->isOnline());
    ASSERT_EQ(copy->children.size(), 1);
    // The list holds base pointers, so the cast also proves that the copied child is still a
    // channel.
    const auto channel = std::dynamic_pointer_cast<Channel>(copy->children.front());
    ASSERT_TRUE(channel);
    EXPECT_NE(channel, device->children.front());
    EXPECT_EQ(channel->uniqueId, 10);
    // The copied channel must point back to the copied device. With a link to the original, it
    // would lose its device as soon as the original is freed.
    EXPECT_EQ(channel->device.lock(), copy);
}

TEST(TreeNodeTest, CopiedGroupHasNoChildren)
{
    auto group
        = std::make_shared<Group>(3, QStringLiteral("floor 1"), GroupTypeDevice, QStringLiteral("east"));
    // The source needs a child for the last check to mean anything: unlike a device, a group is
    // copied without what it holds.
    group->addChildren({ makeRecorder(QStringLiteral("nvr"), 1) });
    const auto copy = group->copy();
    EXPECT_EQ(copy->uniqueId, 3);
    EXPECT_EQ(copy->name, QStringLiteral("floor 1"));
    EXPECT_EQ(copy->type, GroupTypeDevice);
    EXPECT_EQ(copy->remark, QStringLiteral("east"));
    EXPECT_TRUE(copy->children.isEmpty());
}

TEST(TreeNodeTest, BackReferencesDoNotKeepTheirTargetsAlive)
{
    // A device owns its channels; the channels' way back to the device is weak, so a device and its
    // channels are freed together, and so are a group and its devices or polling entries.
    std::weak_ptr<Channel> channel;
    std::weak_ptr<CDevice> weakDevice;
    std::weak_ptr<Poll> poll;
    {
        auto group = std::make_shared<Group>(1, QStringLiteral("g"), GroupTypeDevice, QString());
        auto device = makeRecorder(QStringLiteral("nvr"), 1);
        device->group = group;
        group->addChildren({ device });
        auto ch = makeChannel(1, QStringLiteral("c"), device);
        device->addChildren({ ch });
        channel = ch;
        weakDevice = device;
        auto polling = std::make_shared<Group>(2, QStringLiteral("p"), GroupTypePolling, QString());
        auto entry = std::make_shared<Poll>(1, polling, 1, 10, 0);
        polling->addChildren({ entry });
        poll = entry;
        // The ways back have to be set here. A missing link could form no cycle, and the checks
        // after the block would then prove nothing.
        EXPECT_EQ(entry->group.lock(), polling);
        EXPECT_EQ(ch->device.lock(), device);
        EXPECT_EQ(device->group.lock(), group);
    }
    EXPECT_TRUE(channel.expired());
    EXPECT_TRUE(weakDevice.expired());
    EXPECT_TRUE(poll.expired());
}

TEST(TreeNodeTest, ChannelNamesFollowTheDeviceKind)
{
    auto recorder = makeRecorder(QStringLiteral("Shop"), 4);
    // The index counts from 0 and the name from 1, so index 0 gives CH1 and index 3 gives CH4.
    EXPECT_EQ(Channel::defaultName(*recorder, 0), QStringLiteral("Shop_CH1"));
    EXPECT_EQ(Channel::defaultName(*recorder, 3), QStringLiteral("Shop_CH4"));
    // A device name is the operator's text: placeholders in it are kept as they are.
    auto marked = makeRecorder(QStringLiteral("Shop%1 %2"), 4);
    EXPECT_EQ(Channel::defaultName(*marked, 2), QStringLiteral("Shop%1 %2_CH3"));
    CDevice camera;
    camera.type = DeviceTypeIPC;
    camera.name = QStringLiteral("Gate");
    // For this device type the channel takes the device name without a suffix.
    EXPECT_EQ(Channel::defaultName(camera, 0), QStringLiteral("Gate"));
}

TEST(TreeNodeTest, DragDataIsTheNameAsTextPlusTheIconWhenThereIsOne)
{
    Group group(4, QStringLiteral("Patrol A"), GroupTypePolling, QString());
    EXPECT_EQ(group.writableTypesForPasteboard(), QStringList { TreeNode::kPlainTextType });
    // The name is returned even for an image type while the group has no icon.
    EXPECT_EQ(group.pasteboardPropertyListForType(QStringLiteral("image/png")), QStringLiteral("Patrol A"));
    auto plain = group.createMimeData();
    EXPECT_EQ(plain->text(), QStringLiteral("Patrol A"));
    EXPECT_FALSE(plain->hasImage());

    group.image = QImage(2, 2, QImage::Format_RGB32);
    const QStringList types = group.writableTypesForPasteboard();
    // The number of image types is left open; what is fixed is that there is at least one and that
    // plain text stays first.
    ASSERT_GT(types.size(), 1);
    EXPECT_EQ(types.first(), TreeNode::kPlainTextType);
    auto withIcon = group.createMimeData();
    EXPECT_EQ(withIcon->text(), QStringLiteral("Patrol A"));
    EXPECT_TRUE(withIcon->hasImage());
}
