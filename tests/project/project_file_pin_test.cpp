#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "application_locale.h"
#include "custom_parameter_folder.h"
#include "message_create_folder.h"
#include "message_load_project.h"
#include "meter_test_support.h"
#include "parameter_proxy.h"

// The project file of a fixed project, pinned byte for byte: the pinned file
// was written by the program before the parameters' memory layout changed,
// so a layout change that alters one byte of a saved project shows here. The
// sample descriptions' directory stands in the file as a placeholder, since
// it differs from checkout to checkout.

namespace gui {
namespace {

using project_test::MeterProject;

struct TestView {};

const std::string kPlaceholder = "@DESCRIPTIONS@/";
const std::string kPinnedFile = std::string(CALVORA_TEST_DATA_DIR) + "/projects/pinned/two_meters.cvz";

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string savedProject(CFolderTree& tree)
{
    std::ostringstream os;
    tree.saveProject(os);
    return replaced(os.str(), project_test::descriptionDirectory(), kPlaceholder);
}

// Compares with the pinned bytes; a difference leaves the actual file beside
// the test's temporary files to look at.
void expectPinnedBytes(const std::string& actual, const std::string& name)
{
    const std::string pinned = readFile(kPinnedFile);
    if (!pinned.empty() && actual == pinned)
        return;
    const std::string written = (std::filesystem::path(::testing::TempDir()) / name).string();
    std::ofstream(written, std::ios::binary) << actual;
    std::size_t first = 0;
    while (first < actual.size() && first < pinned.size() && actual[first] == pinned[first])
        ++first;
    ADD_FAILURE() << "the saved project differs from " << kPinnedFile << " from byte " << first << " on; written to "
                  << written << "\n  pinned: " << pinned.substr(first, 80)
                  << "\n  saved:  " << actual.substr(first, 80);
}

// Gives "Setup 1" of every parameter the text, where the value takes it.
void setEverySetup1(CProjectDriveFolder& meter, const std::string& text)
{
    for (const auto& parameter : meter.getParameters()) {
        try {
            parameter->getProperty("Setup 1", applicationLocale()).setString(text);
        } catch (const std::exception&) {
        }
    }
}

// Two meters as the new-flow-meter command makes them, with values, flags and
// a custom folder of proxies, so that every value class and record shows.
void buildProject(MeterProject& m)
{
    CProjectDriveFolder& first = m.addMeter("\\root\\Project", "Meter 1", "korrin_mf32_v205.dsc");
    CProjectDriveFolder& second = m.addMeter("\\root\\Project", "Editors", "grid_editors.dsc");
    setEverySetup1(first, "12");
    setEverySetup1(second, "2024-02-29T10:11:12");
    IParameter& edited = *first.getParameters()[3];
    edited.setSynchronized(true);
    edited.setSetupSelected(2, true);
    edited.getParameterDependencies(1).setReadRequired(true);

    m.project.tree.notify(CMessageCreateFolder(typeid(TestView), typeid(CCustomParameterFolder), "\\root\\Project",
                                               "Favourites", persona::CParameterGroup(-1)));
    auto& custom = dynamic_cast<CCustomParameterFolder&>(m.folder("\\root\\Project\\Favourites"));
    custom.addParameter(std::make_unique<CParameterProxy>(edited));
    custom.addParameter(std::make_unique<CParameterProxy>(*second.getParameters().back()));
}

TEST(ProjectFilePinTest, AProjectBuiltAsTheUserBuildsItSavesToThePinnedBytes)
{
    MeterProject m;
    buildProject(m);
    expectPinnedBytes(savedProject(m.project.tree), "two_meters_built.cvz");
}

TEST(ProjectFilePinTest, ThePinnedFileOpensAndSavesToTheSameBytes)
{
    project_test::TemporaryDirectory dir;
    const std::string path = (dir.path() / "two_meters.cvz").string();
    std::ofstream(path, std::ios::binary)
        << replaced(readFile(kPinnedFile), kPlaceholder, project_test::descriptionDirectory());

    MeterProject m;
    m.project.tree.notify(CMessageLoadProject(typeid(TestView), path));
    expectPinnedBytes(savedProject(m.project.tree), "two_meters_opened.cvz");

    auto& meter = dynamic_cast<CProjectDriveFolder&>(m.folder("\\root\\Project\\Meter 1"));
    EXPECT_TRUE(meter.getParameters()[3]->isSynchronized() == false) << "the in-step flag is not stored";
    EXPECT_TRUE(meter.getParameters()[3]->isSetupSelected(2));
}

} // namespace
} // namespace gui
