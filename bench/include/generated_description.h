#pragma once

// The description both the persona and the project benchmarks build meters
// from: 2,000 parameters of every data type, limits linked by "#ID", units
// linked to enumerations, ten groups in English and German. A variant other
// than 0 gives another meter type of the same shape: its names, texts and
// limits differ from every other variant's.

#include <iterator>
#include <ostream>
#include <sstream>
#include <string>

namespace calvora_bench {

constexpr int kParameterCount = 2000;
constexpr int kLimitPairs = 20;
constexpr int kGroups = 10;

inline std::string variantMark(int variant)
{
    return variant == 0 ? std::string() : " (type " + std::to_string(variant) + ")";
}

inline void writeBlock(std::ostream& out, int id, const std::string& datatype, const std::string& extra,
                       int variant = 0)
{
    const std::string mark = variantMark(variant);
    out << "[#" << id << "]\n"
        << "register=4:" << (id % 60000) << "\n"
        << "numberofregs=2\naccess=rw\n"
        << "datatype=" << datatype << "\n"
        << "group=g" << (id % kGroups) << "\n"
        << extra << "name=Parameter " << id << mark << ",Parameter " << id << mark << "\n"
        << "text=Generated parameter " << id << mark << ",Erzeugter Parameter " << id << mark << "\n\n";
}

inline std::string generatedDescription(int variant = 0)
{
    std::ostringstream out;
    out << "[fileinfo]\nversion=1.00\ndeviceclass=flowmeter\ndevicename=Bench meter" << variantMark(variant)
        << "\n"
           "halverncode=BENCH\nlocales=English,German\n\n"
           "[specials]\npasswordparameter=2\nunitparameter=13\nhalverncode=9\n\n[groupnames]\n";
    for (int g = 0; g < kGroups; ++g)
        out << "g" << g << "=Group " << g << ",Gruppe " << g << "\n";
    out << "\n";

    for (int k = 0; k < kLimitPairs; ++k) {
        writeBlock(out, 10000 + k, "float32", "hide=true\n", variant);
        writeBlock(out, 20000 + k, "float32", "hide=true\n", variant);
    }
    const std::string kinds[] = {"uint16",    "sint16", "sint32", "uint8", "uint32",       "float32", "float64",
                                 "totaltype", "string", "coil",   "date",  "SettlingDate", "enum"};
    constexpr int kKinds = static_cast<int>(std::size(kinds));
    for (int id = 1; id <= kParameterCount - 2 * kLimitPairs; ++id) {
        const std::string& kind = kinds[id % kKinds];
        const int pair = id % kLimitPairs;
        if (kind == "enum") {
            writeBlock(out, id, "uint16", "min=-\nmax=-\ndefault=1\nenum=0;Off,1;On,2;Auto,5;Test,0x10;Service\n",
                       variant);
        } else if (kind == "float32") {
            // Units link to the enumeration made just before this block's kind.
            const int unit = id - (id % kKinds) - 1;
            writeBlock(out, id, kind,
                       "min=#" + std::to_string(10000 + pair) + "\nmax=#" + std::to_string(20000 + pair) +
                           "\ndefault=1.5\n" + (unit > 0 ? "unit=#" + std::to_string(unit) + "\n" : ""),
                       variant);
        } else if (kind == "string") {
            writeBlock(out, id, kind, "min=0\nmax=" + std::to_string(16 + variant % 16) + "\n", variant);
        } else if (variant != 0 && (kind == "uint16" || kind == "sint16" || kind == "sint32")) {
            writeBlock(out, id, kind,
                       "min=" + std::to_string(variant % 7) + "\nmax=" + std::to_string(30000 + variant) +
                           "\nscalefactor=1\noffset=0\nunit=m3/h\n",
                       variant);
        } else {
            writeBlock(out, id, kind, "min=-\nmax=-\nscalefactor=1\noffset=0\nunit=m3/h\n", variant);
        }
    }
    return out.str();
}

} // namespace calvora_bench
