/*
 * Checks the parser that turns an XML reply into a flat map from the names of the root's children
 * to their text. A reply comes as a string or as a byte buffer. A missing result means the reply
 * was refused, while an empty map is a valid reply whose root has no children. The error argument
 * may be null; otherwise it receives a reason on refusal. The limits on size and nesting are
 * tested at the largest accepted value and beyond it.
 */
#include "core/helpers/XMLHelper.h"

#include <gtest/gtest.h>

#include <QThread>

#include <memory>

TEST(XMLHelperTest, FlattensTheRootsChildren)
{
    QString error;
    const auto map = XMLHelper::parserCGIXml(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<reply id=\"4\"><result>0</result><diskRewrite>1</diskRewrite>"
                       "<empty/><d1Status>1</d1Status></reply>"),
        &error);
    // This has to stop the test on failure, because the lines below dereference the optional.
    ASSERT_TRUE(map.has_value()) << qPrintable(error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(map->size(), 4);
    EXPECT_EQ(map->value(QStringLiteral("result")), QStringLiteral("0"));
    EXPECT_EQ(map->value(QStringLiteral("diskRewrite")), QStringLiteral("1"));
    // value() gives an empty string for a missing key too, so only contains() shows that an empty
    // element is kept.
    EXPECT_TRUE(map->contains(QStringLiteral("empty")));
    EXPECT_EQ(map->value(QStringLiteral("empty")), QString());
    EXPECT_FALSE(map->contains(QStringLiteral("reply")));
    EXPECT_FALSE(map->contains(QStringLiteral("id")));
}

TEST(XMLHelperTest, LaterChildWinsAndDeeperElementsOnlyLendTheirText)
{
    const auto map = XMLHelper::parserCGIXml(QStringLiteral("<r><name>first</name><name>second</name>"
                                                            "<outer>a<inner>b</inner>c</outer>"
                                                            "<esc>&lt;&amp;&gt;</esc></r>"),
        nullptr);
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->value(QStringLiteral("name")), QStringLiteral("second"));
    // Text around and inside the nested element is joined in document order, a + b + c.
    EXPECT_EQ(map->value(QStringLiteral("outer")), QStringLiteral("abc"));
    EXPECT_FALSE(map->contains(QStringLiteral("inner")));
    EXPECT_EQ(map->value(QStringLiteral("esc")), QStringLiteral("<&>"));
}

TEST(XMLHelperTest, RootWithoutChildrenGivesAnEmptyMap)
{
    // Text directly in the root belongs to no child and is left out, but the reply is still valid.
    const auto map = XMLHelper::parserCGIXml(QStringLiteral("<reply>text only</reply>"), nullptr);
    ASSERT_TRUE(map.has_value());
    EXPECT_TRUE(map->isEmpty());
}

TEST(XMLHelperTest, RepliesThatDoNotParseGiveNothingAndAReason)
{
    // The plain DOCTYPE reply is well-formed XML, so its refusal is a rule of this parser. It also
    // keeps a reply from naming a local file or growing by expansion: in the last case &b; would
    // stand for four times aaaa, 16 characters.
    const QString replies[] = {
        QString(),
        QStringLiteral("not xml"),
        QStringLiteral("<r><result>0</result>"), // cut short
        QStringLiteral("<r><result>0</r>"),
        QStringLiteral("<r/><r/>"),
        QStringLiteral("<r><a>&undeclared;</a></r>"),
        // Document type declarations are refused, with or without entities in them.
        QStringLiteral("<!DOCTYPE r><r><result>0</result></r>"),
        QStringLiteral("<!DOCTYPE r [<!ENTITY x \"0\">]><r><result>&x;</result></r>"),
        QStringLiteral("<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r><result>&x;</result></r>"),
        QStringLiteral("<!DOCTYPE r [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><r><v>&b;</v></r>"),
    };
    for (const QString& reply : replies) {
        // A new string for each reply, so that a reason left by the one before cannot satisfy the
        // check.
        QString error;
        EXPECT_FALSE(XMLHelper::parserCGIXml(reply, &error).has_value()) << qPrintable(reply);
        EXPECT_FALSE(error.isEmpty()) << qPrintable(reply);
    }
}

TEST(XMLHelperTest, ReplyBuffersEndAtTheirFirstZeroByte)
{
    QByteArray buffer(1024, '\0');
    const QByteArray reply = "<r><result>0</result><previewTime>5</previewTime></r>";
    // replace() removes as many bytes as it puts in, so the buffer stays 1024 bytes long. The
    // zeros after the reply are not legal XML and would break the parse if they were passed on.
    buffer.replace(0, reply.size(), reply);
    const auto map = XMLHelper::parserCGIXml(buffer, nullptr);
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->value(QStringLiteral("previewTime")), QStringLiteral("5"));

    QString error;
    // A zero in first place leaves an empty reply, which is refused and not returned as an empty
    // map.
    EXPECT_FALSE(XMLHelper::parserCGIXml(QByteArray(16, '\0'), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

TEST(XMLHelperTest, OversizedRepliesAreRefusedBeforeParsing)
{
    const QByteArray head = "<r><result>0</result><pad>";
    const QByteArray tail = "</pad></r>";
    // The padding alone has the full permitted size, so head and tail push the total over it. The
    // XML is well-formed, which leaves the size as the only reason to refuse.
    QByteArray big = head + QByteArray(XMLHelper::kMaxReplySize, 'x') + tail;
    QString error;
    EXPECT_FALSE(XMLHelper::parserCGIXml(big, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(XMLHelper::parserCGIXml(QString::fromLatin1(big), nullptr).has_value());

    // Taking off head and tail makes the total exactly kMaxReplySize, which is still accepted.
    big = head + QByteArray(XMLHelper::kMaxReplySize - head.size() - tail.size(), 'x') + tail;
    EXPECT_TRUE(XMLHelper::parserCGIXml(big, nullptr).has_value());
}

namespace {

// A reply whose root holds `levels - 1` elements, each inside the one before, around "v".
QByteArray nestedReply(int levels)
{
    QByteArray open;
    QByteArray close;
    // A level costs 7 bytes, 3 to open and 4 to close, so 100000 levels take 700001 bytes with the
    // text.
    for (int i = 0; i < levels; ++i) {
        open += "<e>";
        close += "</e>";
    }
    return open + "v" + close;
}

} // namespace

TEST(XMLHelperTest, DocumentsNestedDeeperThanTheLimitAreRefusedWithoutRecursion)
{
    // The root counts as a level, so the deepest accepted reply has kMaxDepth elements including
    // it.
    const struct {
        int levels;
        bool accepted;
    } cases[] = {
        { XMLHelper::kMaxDepth, true }, { XMLHelper::kMaxDepth + 1, false },
        { 100000, false }, // 700 KB, under the size limit: once past an 8 MiB stack
    };
    for (const auto& c : cases) {
        QString error;
        const auto map = XMLHelper::parserCGIXml(nestedReply(c.levels), &error);
        EXPECT_EQ(map.has_value(), c.accepted) << c.levels;
        // Each level is named e, but the map holds only the root's child, whose text is the v from
        // the innermost level.
        if (c.accepted)
            EXPECT_EQ(map->value(QStringLiteral("e")), QStringLiteral("v")) << c.levels;
        else
            EXPECT_FALSE(error.isEmpty()) << c.levels;
    }

    // Replies are read on worker threads too, whose stacks are smaller.
    std::optional<QHash<QString, QString>> onThread = QHash<QString, QString>();
    std::unique_ptr<QThread> thread(
        QThread::create([&] { onThread = XMLHelper::parserCGIXml(nestedReply(4000), nullptr); }));
    // This has to come before start(). With 512 KiB, 4000 levels leave about 131 bytes each, too
    // little for a function call per level.
    thread->setStackSize(512 * 1024);
    thread->start();
    // The lambda writes to a local by reference, so the thread has to end before that local is
    // read or goes out of scope.
    ASSERT_TRUE(thread->wait());
    // The optional started out holding an empty map, so finding nothing shows that the thread ran
    // and the reply was refused.
    EXPECT_FALSE(onThread.has_value());
}
