// Every string id the program's sources use must have a text: an id without
// one shows an empty message, an empty progress title or an empty line.
//
// The ids are found by reading the sources (not the tests) at test time:
// - the numbers and constants in the argument of each loadResourceString call;
// - every `constexpr unsigned int` constant of a file that calls
//   loadResourceString (the house form of a string id kept beside its use,
//   also when it reaches loadResourceString through a parameter);
// - every name of string_ids.h, wherever it is used (`str::kName`).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "string_table.h"

namespace {

namespace fs = std::filesystem;

struct IdUse {
    unsigned int id;
    std::string where; // file and form, for the failure message
};

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The source with comments blanked out, string and character literals kept:
// ids named in comments are not uses.
std::string withoutComments(const std::string& source)
{
    std::string out;
    out.reserve(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        const char next = i + 1 < source.size() ? source[i + 1] : '\0';
        if (c == '/' && next == '/') {
            while (i < source.size() && source[i] != '\n')
                ++i;
            out.push_back('\n');
        } else if (c == '/' && next == '*') {
            const std::size_t end = source.find("*/", i + 2);
            i = end == std::string::npos ? source.size() : end + 1;
            out.push_back(' ');
        } else if (c == '"' || c == '\'') {
            out.push_back(c);
            for (++i; i < source.size() && source[i] != c; ++i) {
                out.push_back(source[i]);
                if (source[i] == '\\' && i + 1 < source.size())
                    out.push_back(source[++i]);
            }
            out.push_back(c);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::vector<fs::path> programSources()
{
    std::vector<fs::path> files;
    for (const char* folder : {"foundation", "persona", "comm", "project", "platform", "views", "shell"})
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(CALVORA_SOURCE_DIR) / folder))
            if (entry.is_regular_file() && (entry.path().extension() == ".cpp" || entry.path().extension() == ".h"))
                files.push_back(entry.path());
    return files;
}

// name -> value of the `constexpr unsigned [int] kName = N;` constants.
std::map<std::string, unsigned int> unsignedConstants(const std::string& code)
{
    static const std::regex constant(R"(constexpr\s+unsigned(?:\s+int)?\s+(k\w+)\s*=\s*(\d+)[uU]?\s*;)");
    std::map<std::string, unsigned int> constants;
    for (std::sregex_iterator it(code.begin(), code.end(), constant), end; it != end; ++it)
        constants[(*it)[1]] = static_cast<unsigned int>(std::stoul((*it)[2]));
    return constants;
}

// The argument texts of every loadResourceString call, up to the matching
// parenthesis.
std::vector<std::string> loadArguments(const std::string& code)
{
    static const std::string call = "loadResourceString(";
    std::vector<std::string> arguments;
    for (std::size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1)) {
        std::size_t i = at + call.size();
        int depth = 1;
        const std::size_t start = i;
        for (; i < code.size() && depth > 0; ++i)
            depth += code[i] == '(' ? 1 : code[i] == ')' ? -1 : 0;
        arguments.push_back(code.substr(start, i - start - 1));
    }
    return arguments;
}

class ProgramStringIds : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const fs::path table = fs::path(CALVORA_SOURCE_DIR) / "foundation" / "src" / "string_table.cpp";
        const fs::path names = fs::path(CALVORA_SOURCE_DIR) / "foundation" / "include" / "string_ids.h";
        const std::map<std::string, unsigned int> named = unsignedConstants(withoutComments(readFile(names)));
        for (const auto& [name, id] : named)
            uses().push_back({id, "string_ids.h: " + name});
        static const std::regex namedUse(R"(\bstr::(k\w+))");
        static const std::regex number(R"(\b\d+\b)");
        static const std::regex identifier(R"(\b(k\w+))");

        for (const fs::path& path : programSources()) {
            if (fs::equivalent(path, table) || fs::equivalent(path, names))
                continue;
            const std::string code = withoutComments(readFile(path));
            const std::string file = fs::relative(path, CALVORA_SOURCE_DIR).string();
            for (std::sregex_iterator it(code.begin(), code.end(), namedUse), end; it != end; ++it) {
                const auto found = named.find((*it)[1]);
                if (found == named.end())
                    unknownNames().push_back(file + ": str::" + (*it)[1].str());
                else
                    uses().push_back({found->second, file + ": str::" + found->first});
            }
            const std::vector<std::string> arguments = loadArguments(code);
            if (arguments.empty())
                continue;
            const std::map<std::string, unsigned int> constants = unsignedConstants(code);
            for (const auto& [name, id] : constants)
                uses().push_back({id, file + ": " + name});
            for (const std::string& argument : arguments) {
                // Calls of other functions inside the argument are not ids.
                if (argument.find('(') != std::string::npos)
                    continue;
                for (std::sregex_iterator it(argument.begin(), argument.end(), number), end; it != end; ++it)
                    uses().push_back({static_cast<unsigned int>(std::stoul(it->str())),
                                      file + ": loadResourceString(" + argument + ")"});
                for (std::sregex_iterator it(argument.begin(), argument.end(), identifier), end; it != end; ++it)
                    if (const auto found = constants.find((*it)[1]); found != constants.end())
                        uses().push_back({found->second, file + ": loadResourceString(" + argument + ")"});
            }
        }
    }

    static std::vector<IdUse>& uses()
    {
        static std::vector<IdUse> found;
        return found;
    }
    static std::vector<std::string>& unknownNames()
    {
        static std::vector<std::string> found;
        return found;
    }
    static bool found(unsigned int id)
    {
        for (const IdUse& use : uses())
            if (use.id == id)
                return true;
        return false;
    }
};

TEST_F(ProgramStringIds, EveryIdTheProgramUsesHasAText)
{
    for (const IdUse& use : uses())
        EXPECT_FALSE(loadResourceString(use.id).empty()) << "string " << use.id << " has no text (" << use.where << ")";
}

TEST_F(ProgramStringIds, EveryNamedIdIsDeclared)
{
    for (const std::string& name : unknownNames())
        ADD_FAILURE() << name << " is not in string_ids.h";
}

// The scan itself: each of its three ways finds the ids it must, so a scan
// that stopped finding anything cannot pass.
TEST_F(ProgramStringIds, TheScanFindsIdsOfEveryForm)
{
    EXPECT_TRUE(found(33165)) << "a number in a loadResourceString call (page numbers)";
    EXPECT_TRUE(found(33204)) << "a constant beside its use (export without a folder)";
    EXPECT_TRUE(found(33070)) << "a constant that reaches loadResourceString through a parameter (links)";
    EXPECT_TRUE(found(33086)) << "a name of string_ids.h (read failure line)";
    EXPECT_TRUE(found(33132)) << "a name of string_ids.h used without loadResourceString (missing linked file)";
    EXPECT_GT(uses().size(), 100u);
}

} // namespace
