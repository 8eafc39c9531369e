#pragma once

#include "imemento.h"

namespace gui {

/// Three per-setup flags of a parameter. While the first is set, the setup's
/// value must be read before it is shown or written: writes skip the setup
/// and the grids mask it; a successful read clears it. The other two are
/// kept, stored and copied with it.
///
/// Record: the three flags as "0"/"1", each followed by TAB.
class CParameterDependencies : public IMemento {
public:
    CParameterDependencies() = default;
    CParameterDependencies(bool readRequired, bool second, bool third);

    void store(std::ostream& os, std::locale loc) override;
    void load(std::istream& is, std::locale loc) override;

    /// The first flag: the value must be read before it is shown or written.
    bool isReadRequired() const { return flags_[0]; }
    void setReadRequired(bool value) { flags_[0] = value; }
    /// Flag 0, 1 or 2; other indexes throw std::out_of_range.
    bool getFlag(int index) const;

    friend bool operator==(const CParameterDependencies& a, const CParameterDependencies& b)
    {
        return a.flags_[0] == b.flags_[0] && a.flags_[1] == b.flags_[1] && a.flags_[2] == b.flags_[2];
    }

private:
    bool flags_[3] = {false, false, false};
};

} // namespace gui
