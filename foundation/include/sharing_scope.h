#pragma once

#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "iproperty_value.h"
#include "locale_string.h"

namespace gui {

/// The texts of a string value: its texts in several languages and its
/// default text. Never changed once made, so copies of a value share one
/// and a value that changes a text makes itself a new one.
struct CStringTexts {
    std::string defaultText;
    std::vector<persona::CLocaleString> texts;

    friend bool operator==(const CStringTexts& a, const CStringTexts& b)
    {
        return a.defaultText == b.defaultText && a.texts == b.texts;
    }
};

using SharedStringTexts = std::shared_ptr<const CStringTexts>;

/// The texts of a value without texts and with an empty default.
SharedStringTexts noStringTexts();

/// The texts as a shared object: within a CSharingScope, equal texts give
/// one and the same object.
SharedStringTexts shareTexts(CStringTexts texts);

/// A text as a shared, never-changing object: within a CSharingScope, equal
/// texts give one and the same object.
std::shared_ptr<const std::string> shareString(std::string text);

/// The value just read from `is`, whose record began at `start`, as the
/// value that stands for every record of the same text read in the same
/// `context` (whatever besides the text decides what the value shows):
/// within a CSharingScope, the first value read from such a record; outside
/// one, or when the stream cannot give the record again, `loaded`. Only for
/// values that refer to no parameter; the properties holding one make it
/// their own before changing it (CProperty).
std::shared_ptr<IPropertyValue> shareLoadedValue(std::istream& is, std::istream::pos_type start,
                                                 std::string_view context, std::shared_ptr<IPropertyValue> loaded);

/// Within a CSharingScope, when `is` reads a file through a
/// CRecordFileBuffer and its next bytes repeat a record given to
/// shareLoadedValue in the same `context`: that record's value, with the
/// stream moved past the record, so it is neither read nor built again.
/// Otherwise none, and the stream is where it was.
std::shared_ptr<IPropertyValue> findRepeatedValue(std::istream& is, std::string_view context);

/// Where the stream's next read starts, for recordTextSince; -1 when the
/// stream cannot tell.
std::istream::pos_type recordPosition(std::istream& is);

/// The text read from `is` since `start`, read again; the stream is left
/// where it was. Throws std::runtime_error when the stream cannot give it.
std::string recordTextSince(std::istream& is, std::istream::pos_type start);

/// True while a CSharingScope lives on this thread.
bool isSharing();

/// A constant link (a value without links of its own, never a parameter
/// link) that was read from `record`: within a CSharingScope, the first link
/// read from the same record text stands for all; outside one, `loaded`.
/// Links are never changed by the values that hold them, so sharing one
/// changes nothing a value shows.
std::shared_ptr<IPropertyValue> shareConstantLink(std::string record, std::shared_ptr<IPropertyValue> loaded);

/// While it lives, the texts of string values, other shared texts (the
/// aliases of proxies) and the constant links of scaled values made on this
/// thread are kept once per distinct content:
/// the meters of a project, and the parameters of one description, repeat
/// their names, descriptions, units, aliases and limit constants thousands
/// of times. Scopes nest (an inner one uses the outer one's objects). Open
/// one around work that makes many values (loading a project, building a
/// meter's parameters); when the outermost one ends, the objects belong only
/// to the values that hold them.
class CSharingScope {
public:
    CSharingScope();
    ~CSharingScope();
    CSharingScope(const CSharingScope&) = delete;
    CSharingScope& operator=(const CSharingScope&) = delete;
};

} // namespace gui
