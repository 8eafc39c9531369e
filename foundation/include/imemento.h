#pragma once

#include <istream>
#include <locale>
#include <ostream>

namespace gui {

/// Persistence interface of every model object kept in a project file.
///
/// store() writes the object's fields as text, each followed by exactly one
/// TAB; load() reads them back in the same order. The locale is handed on to
/// nested objects; numbers in records never depend on it (see record_io.h).
/// A load that meets a truncated or malformed record throws
/// std::runtime_error "<Class>::load -- <reason>" and leaves the object as it
/// was before the load.
class IMemento {
public:
    IMemento() = default;
    IMemento(const IMemento&) = default;
    IMemento& operator=(const IMemento&) = default;
    virtual ~IMemento() = default;

    virtual void store(std::ostream& os, std::locale loc) = 0;
    virtual void load(std::istream& is, std::locale loc) = 0;
};

} // namespace gui
