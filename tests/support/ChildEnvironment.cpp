/*
 * Builds a child's environment: the current one with the given variables laid over it, sorted by
 * name, then as a null-terminated pointer list for exec-style calls.
 */
#include "support/ChildEnvironment.h"

#include <unistd.h>

namespace testsupport {

std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& variables)
{
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // A given variable replaces an inherited one of the same name.
    for (const auto& [name, value] : variables) merged[name] = value;
    std::vector<std::string> texts;
    for (const auto& [name, value] : merged) texts.push_back(name + "=" + value);
    return texts;
}

std::vector<char*> nullTerminated(const std::vector<std::string>& texts)
{
    std::vector<char*> list;
    // The pointers borrow from texts, so the list is usable only while texts lives unchanged.
    for (const auto& text : texts) list.push_back(const_cast<char*>(text.c_str()));
    list.push_back(nullptr);
    return list;
}

}  // namespace testsupport
