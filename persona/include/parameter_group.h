#pragma once

#include <cstdint>
#include <locale>
#include <map>
#include <string>

#include "imemento.h"

namespace persona {

/// One parameter group of a meter: its number, to which the parameters'
/// group numbers refer, and its name in each language of the description.
///
/// Names are kept under the canonical language name of their locale
/// (gui::localeKey: "English" for a locale made from "Eng" or "ENU"), so the
/// application locale finds the name whatever spelling the file used.
///
/// Record (store/load), each field followed by one TAB: the number, the count
/// of names, then per name in ascending order of the language name: the
/// language name and the group name.
class CParameterGroup : public gui::IMemento {
public:
    explicit CParameterGroup(std::int32_t number = 0) : number_(number) {}

    /// Adds `name` under the language of `loc`; a language that already has
    /// a name keeps its first one.
    void addName(const std::locale& loc, std::string name);

    /// The name under the language of `loc`. Throws std::runtime_error
    /// "CParameterGroup::getName -- no name defined for that locale".
    std::string getName(const std::locale& loc) const;

    std::int32_t getNumber() const { return number_; }

    /// Language name to group name, in ascending order of the language name.
    const std::map<std::string, std::string>& getNames() const { return names_; }

    /// Writes the record. A TAB inside a name is written as a blank, so the
    /// record always reads back; the object keeps its names.
    void store(std::ostream& os, std::locale loc) override;

    /// Reads a record: replaces the number and adds each pair as addName does
    /// (a language that already has a name keeps it). Names of any length up
    /// to the record cap. A language name in another spelling ("English_United
    /// States.1252") is filed under its canonical name; one that is no locale
    /// name at all is kept as it stands. A truncated or malformed record
    /// throws std::runtime_error "CParameterGroup::load -- <reason>" and
    /// changes nothing.
    void load(std::istream& is, std::locale loc) override;

    /// Same number and same names.
    bool operator==(const CParameterGroup& other) const { return number_ == other.number_ && names_ == other.names_; }

private:
    std::int32_t number_ = 0;
    std::map<std::string, std::string> names_;
};

} // namespace persona
