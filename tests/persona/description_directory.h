#pragma once

#include <string>

namespace persona::testing {

/// A fresh directory of description files written by the test, removed with
/// the object. Files are written as given, byte for byte.
class DescriptionDirectory {
public:
    DescriptionDirectory();
    ~DescriptionDirectory();
    DescriptionDirectory(const DescriptionDirectory&) = delete;
    DescriptionDirectory& operator=(const DescriptionDirectory&) = delete;

    /// The directory, without a trailing "/".
    const std::string& path() const { return path_; }
    /// Writes `text` to the file `name` inside the directory (a "/" in the
    /// name reaches into a subdirectory made with makeSubdirectory).
    void write(const std::string& name, const std::string& text) const;
    void makeSubdirectory(const std::string& name) const;

    /// A description file's "[fileinfo]" section with the given keys; keys
    /// with an empty value are left out.
    static std::string fileInfo(const std::string& deviceClass, const std::string& deviceName,
                                const std::string& codeNumber, const std::string& version,
                                const std::string& manufacturer = "Quillon Instruments");

private:
    std::string path_;
};

/// The directory most tests of the new-meter choices use: one meter type
/// (code 12) in versions 2.01, "2.5" and 3.01 (the 3.01 always with an option
/// module), a second type without option modules, option modules of two
/// names, and files the scan must skip. File names are chosen so that their
/// case-ignored order differs from their byte order and from version order:
///
///   Alpha.dsc      meter "Tallow 40" 3.01, option always present; options wave
///   beta.dsc       meter "TALLOW 40" 2.01; options bus_b, bus_a, wave, a missing file
///   delta.dsc      meter "Brenn Gauge" 1.00 (code 40), no option modules
///   Gamma.dsc      meter "Tallow 40" "2.5"; options bus_v200
///   opt_bus_a.dsc  option "Linkbus" 1.10 (code 6)
///   opt_bus_b.dsc  option "Linkbus" 1.02 (code 6)
///   opt_bus_v200.dsc option "Linkbus" 2.00 (code 6)
///   opt_wave.dsc   option "Wavelink" 1.00 (code 7)
///   readme.txt, notes.dsc (class "FlowMeter"), old/ (a subdirectory with a meter)
void writeSampleDescriptions(const DescriptionDirectory& directory);

} // namespace persona::testing
