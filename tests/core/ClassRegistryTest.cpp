// Classes made by name: registered factories, their arguments, and names that
// no area registered.

#include "core/app/ClassRegistry.h"

#include <gtest/gtest.h>

namespace {

struct Pane {
    virtual ~Pane() = default;
    virtual QString title() const = 0;
};

struct NetworkPane : Pane {
    explicit NetworkPane(int channel)
        : channel(channel)
    {
    }
    QString title() const override { return QStringLiteral("Network %1").arg(channel); }
    int channel;
};

using PaneRegistry = ClassRegistry<Pane, int>;

// The registry is one shared object for the whole process, so the names added here are taken out
// again at the end; otherwise they would still be there for later tests.
TEST(ClassRegistry, MakesRegisteredClassesAndNothingForUnknownNames)
{
    PaneRegistry& registry = PaneRegistry::shared();
    registry.registerClass<NetworkPane>(QStringLiteral("NetworkPane"));
    // This name is registered, but its factory makes nothing. The loop below expects the same null
    // and the same message for it as for an unknown name.
    registry.registerClass(QStringLiteral("NothingPane"), [](int) { return std::unique_ptr<Pane>(); });
    EXPECT_EQ(&registry, &PaneRegistry::shared());
    EXPECT_TRUE(registry.contains(QStringLiteral("NetworkPane")));

    const auto made = registry.make(QStringLiteral("NetworkPane"), 3);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->title(), QStringLiteral("Network 3"));

    for (const char* name : { "WifiPane", "", "NothingPane" }) {
        // The capture is started and ended once per name, so each message is matched against its
        // own name only.
        testing::internal::CaptureStderr();
        EXPECT_EQ(registry.make(QString::fromLatin1(name), 0), nullptr) << name;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(std::string("No class is registered under \"") + name + "\""), std::string::npos)
            << log;
    }

    // Registries of other bases (or arguments) are apart.
    EXPECT_FALSE((ClassRegistry<Pane>::shared().contains(QStringLiteral("NetworkPane"))));
    // Cleaning up also tests removal: a name must be unknown again afterwards.
    registry.unregisterClass(QStringLiteral("NetworkPane"));
    registry.unregisterClass(QStringLiteral("NothingPane"));
    EXPECT_FALSE(registry.contains(QStringLiteral("NetworkPane")));
}

} // namespace
