// Every string id the program uses is named once, in string_ids.h, and has a
// text: an id without one shows an empty message, an empty progress title or
// an empty line.
//
// The sources (not the tests) are read at test time:
// - every name of string_ids.h, wherever it is used (`str::kName`), must be
//   declared there and have a text;
// - an integer constant anywhere else, in a header or a source, whose value is
//   an id of the string table is a second name for that id: a stray;
// - a loadResourceString call whose argument holds a bare number is a stray.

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

// The ids the string table holds, read from its source.
std::set<unsigned int> tableIds()
{
    const fs::path table = fs::path(CALVORA_SOURCE_DIR) / "foundation" / "src" / "string_table.cpp";
    static const std::regex entry(R"(\{\s*(\d+)\s*,\s*")");
    const std::string code = readFile(table);
    std::set<unsigned int> ids;
    for (std::sregex_iterator it(code.begin(), code.end(), entry), end; it != end; ++it)
        ids.insert(static_cast<unsigned int>(std::stoul((*it)[1])));
    return ids;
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

// Second names of string ids in one file's code (comments already blanked):
// integer constants of any integral type, `const` or `constexpr`, initialised
// with `=` or braces, whose value is a string-table id; and bare numbers in
// the argument of a loadResourceString call.
std::vector<std::string> strayIds(const std::string& code, const std::set<unsigned int>& ids)
{
    static const std::regex constant(
        R"(\b(?:constexpr|const)\s+(?:static\s+)?(?:std::)?[A-Za-z_][\w:]*(?:\s+(?:int|long|short))*\s+(\w+)\s*(?:=|\{)\s*(\d+)[uUlL]*\s*\}?\s*;)");
    static const std::regex number(R"(\b\d+\b)");
    std::vector<std::string> strays;
    // Declarations are read one statement at a time: the regex stays cheap.
    std::istringstream statements(code);
    for (std::string statement; std::getline(statements, statement, ';');) {
        if (statement.find("const") == std::string::npos)
            continue;
        statement += ';';
        for (std::sregex_iterator it(statement.begin(), statement.end(), constant), end; it != end; ++it)
            if (ids.count(static_cast<unsigned int>(std::stoul((*it)[2]))))
                strays.push_back("constant " + (*it)[1].str() + " = " + (*it)[2].str());
    }
    for (const std::string& argument : loadArguments(code))
        for (std::sregex_iterator it(argument.begin(), argument.end(), number), end; it != end; ++it)
            strays.push_back("loadResourceString(" + argument + ")");
    return strays;
}

class ProgramStringIds : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const fs::path table = fs::path(CALVORA_SOURCE_DIR) / "foundation" / "src" / "string_table.cpp";
        const fs::path names = fs::path(CALVORA_SOURCE_DIR) / "foundation" / "include" / "string_ids.h";
        // Command ids are numbers of another kind; some equal a string id.
        const fs::path commands = fs::path(CALVORA_SOURCE_DIR) / "foundation" / "include" / "command_ids.h";
        const std::map<std::string, unsigned int> named = unsignedConstants(withoutComments(readFile(names)));
        for (const auto& [name, id] : named)
            uses().push_back({id, "string_ids.h: " + name});
        static const std::regex namedUse(R"(\bstr::(k\w+))");
        const std::set<unsigned int> ids = tableIds();

        for (const fs::path& path : programSources()) {
            if (fs::equivalent(path, table) || fs::equivalent(path, names) || fs::equivalent(path, commands))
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
            for (const std::string& stray : strayIds(code, ids))
                strays().push_back(file + ": " + stray);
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
    static std::vector<std::string>& strays()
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

TEST_F(ProgramStringIds, NoIdIsNamedOutsideStringIds)
{
    for (const std::string& stray : strays())
        ADD_FAILURE() << stray << ": name the id in string_ids.h and use str::";
}

// The scan itself: names of string_ids.h are found where they are used, and
// each form of a stray id is caught, so a scan that stopped looking cannot
// pass.
TEST_F(ProgramStringIds, TheScanFindsUsesAndEveryFormOfAStray)
{
    EXPECT_TRUE(found(33086)) << "a name of string_ids.h (read failure line)";
    EXPECT_TRUE(found(33132)) << "a name of string_ids.h used without loadResourceString (missing linked file)";
    EXPECT_GT(uses().size(), 90u);

    const std::set<unsigned int> ids = tableIds();
    ASSERT_TRUE(ids.count(33187) && ids.count(33051));
    const struct {
        const char* code;
        std::size_t strays;
    } cases[] = {
        {"struct S { static constexpr unsigned int kExpectedTypeTextId = 33187; };", 1},
        {"constexpr int kNone = 33051;", 1},
        {"const std::uint32_t kNone{33051};", 1},
        {"static const unsigned long kNone = 33051u;", 1},
        {"std::string t = loadResourceString(33051);", 1},
        {"std::string t = loadResourceString(base + 2);", 1},
        {"std::string t = loadResourceString(gui::str::kNoneString);", 0},
        {"constexpr int kRetries = 3;", 0},
        {"constexpr std::int32_t kTypeTextRegister = 407000;", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(strayIds(c.code, ids).size(), c.strays) << c.code;
}

} // namespace
