#pragma once

// Sets environment variables for a test and puts the earlier values back
// (or removes the variables again) when it goes out of scope.
//
//     EnvironmentScope env;
//     env.set("XDG_CONFIG_HOME", dir.path());
//     env.unset("XDG_CONFIG_DIRS");

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <map>
#include <optional>

class EnvironmentScope {
public:
    EnvironmentScope() = default;
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;
    ~EnvironmentScope() {
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    }

    void set(const char* name, const QString& value) {
        save(name);
        qputenv(name, value.toLocal8Bit());
    }
    void unset(const char* name) {
        save(name);
        qunsetenv(name);
    }

private:
    void save(const char* name) {
        if (m_saved.count(name) == 0)
            m_saved[name] =
                qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
    }

    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};
