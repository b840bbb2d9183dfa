// Environment variables changed for one test and put back after it.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <initializer_list>
#include <vector>

namespace korva::test {

/// Unsets `names` for the object's life (a test may set them again) and restores what they
/// held when it goes.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
            qunsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        for (const Saved& s : saved_)
            s.set ? qputenv(s.name, s.value) : qunsetenv(s.name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    /// The locale variables and the separator overrides: a fresh machine names no locale.
    static ScopedEnvironment withoutLocale() {
        return ScopedEnvironment({"LC_ALL", "LC_NUMERIC", "LANG", "KORVA_DECIMAL_SEPARATOR",
                                  "KORVA_THOUSAND_SEPARATOR"});
    }

private:
    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    std::vector<Saved> saved_;
};

} // namespace korva::test
