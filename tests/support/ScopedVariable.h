// An environment variable set for one test and put back after it.
#pragma once

#include <cstdlib>
#include <string>

namespace vl::test {

class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name(name) {
        if (const char* old = std::getenv(name)) saved = old, had = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() { had ? ::setenv(name, saved.c_str(), 1) : ::unsetenv(name); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name;
    std::string saved;
    bool had = false;
};

}  // namespace vl::test
