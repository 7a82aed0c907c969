#pragma once

// Classes made by name: the tabs of the main window, its log and preference
// windows, the preference scenes and the settings panes are named in resources
// (and in the shell) and made here from the factory that their area registered.
// One registry per base class (and constructor arguments): ClassRegistry<Base, Args...>::shared().
// Each area fills it in its one registration function, which main calls before
// the first window is made. An unknown name makes nothing and logs a line.
// Main thread.

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

namespace ClassRegistryLog {
// The diagnostic line of a name no area registered.
void unknownClass(const QString& name);
} // namespace ClassRegistryLog

template <typename Base, typename... Args> class ClassRegistry {
public:
    using Factory = std::function<std::unique_ptr<Base>(Args...)>;

    static ClassRegistry& shared()
    {
        static ClassRegistry registry;
        return registry;
    }

    // Registers (or replaces) the factory of a class name.
    void registerClass(const QString& name, Factory factory)
    {
        if (name.isEmpty() || !factory)
            return;
        m_factories.insert(name, std::move(factory));
    }
    template <typename Derived> void registerClass(const QString& name)
    {
        registerClass(name, [](Args... args) -> std::unique_ptr<Base> {
            return std::make_unique<Derived>(std::forward<Args>(args)...);
        });
    }
    void unregisterClass(const QString& name) { m_factories.remove(name); }

    bool contains(const QString& name) const { return m_factories.contains(name); }
    QStringList names() const { return m_factories.keys(); }

    // A new object of the class registered under `name`; nullptr, with a log
    // line, for a name that no area registered (or a factory that made nothing).
    std::unique_ptr<Base> make(const QString& name, Args... args) const
    {
        const auto it = m_factories.constFind(name);
        std::unique_ptr<Base> made;
        if (it != m_factories.constEnd())
            made = it.value()(std::forward<Args>(args)...);
        if (!made)
            ClassRegistryLog::unknownClass(name);
        return made;
    }

private:
    ClassRegistry() = default;
    QHash<QString, Factory> m_factories;
};
