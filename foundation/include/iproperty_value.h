#pragma once

#include <cstdint>
#include <locale>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imemento.h"
#include "integer_scaling.h"
#include "typed_value.h"
#include "value_editor.h"
#include "value_types.h"

namespace gui {

class CParameter;
class CProperty;
class IParameter;
struct CValueLinks;

/// A typed property value: conversions to and from text and numbers, a
/// default, and the locale by which it picks localised texts. Each class
/// also answers for itself what a typed text means for it, which links it
/// has and which editor it wants, so that no caller has to tell the classes
/// apart.
///
/// store() writes the class name ("CPropertyBitValue") as its first field;
/// load() reads the fields after it, since whoever creates the value has
/// already read the name (see createPropertyValue). An assignment or
/// conversion the class cannot make throws std::range_error
/// "<Class>::<operation> -- <reason>".
class IPropertyValue : public IMemento {
public:
    ~IPropertyValue() override = default;

    void store(std::ostream& os, std::locale loc) override = 0;
    void load(std::istream& is, std::locale loc) override = 0;

    /// The value as text (what the grids show and the export writes).
    virtual operator std::string() const = 0;
    virtual operator int() const = 0;
    virtual operator float() const = 0;
    virtual operator double() const = 0;
    virtual operator DWORD() const = 0;
    virtual operator CTime() const = 0;
    virtual operator std::int64_t() const = 0;

    virtual IPropertyValue& operator=(std::int64_t rhs) = 0;
    virtual IPropertyValue& operator=(CTime rhs) = 0;
    virtual IPropertyValue& operator=(DWORD rhs) = 0;
    virtual IPropertyValue& operator=(double rhs) = 0;
    virtual IPropertyValue& operator=(float rhs) = 0;
    virtual IPropertyValue& operator=(int rhs) = 0;
    virtual IPropertyValue& operator=(const std::string& rhs) = 0;

    /// The value becomes the default value.
    virtual void resetToDefault() = 0;
    /// True when the value equals the default value.
    virtual bool isDefault() const = 0;
    /// The locale by which the value picks localised texts.
    virtual void setLocale(std::locale loc) = 0;

    virtual void setDefault(int value) = 0;
    virtual void setDefault(std::string value) = 0;
    virtual void setDefault(double value) = 0;
    virtual void setDefault(float value) = 0;
    virtual void setDefault(DWORD value) = 0;

    /// Drops the value's links to other parameters' values.
    virtual void detachReferences() = 0;

    /// A new value of the same dynamic class, a copy of this one (links are
    /// shared, not copied).
    virtual std::unique_ptr<IPropertyValue> clone() const = 0;

    /// What a text the user typed (or pasted) for this value means: the
    /// value it names, or the message that refuses it, by the rule of the
    /// value's kind (typed_value_check.h). `setup` is the property that
    /// holds this value and `parameter` the parameter that holds `setup`
    /// (a text's "Max" is the parameter's). Nothing is changed. Reading a
    /// limit link that cannot be read throws its error.
    virtual TypedValueReading readTypedText(IParameter& parameter, const CProperty& setup,
                                            const std::string& text) const = 0;

    /// The text that names exactly what the value holds, which read as a
    /// typed text gives this value again: numbers with every digit they
    /// keep, never rounded as the cell shows them; other values their text.
    virtual std::string exactText() const { return static_cast<std::string>(*this); }

    /// The value's minimum, maximum, scale and offset links; null for a
    /// value that has none.
    virtual const CValueLinks* valueLinks() const { return nullptr; }

    /// For a scaled integer value, its scale and offset as they read now;
    /// none for a value of any other kind.
    virtual std::optional<IntegerScaling> integerScaling() const { return std::nullopt; }

    /// True for a value that its device folder binds to one of its own
    /// parameters: a parameter link, or a value with one among its links
    /// (at any depth).
    virtual bool refersToAParameter() const;

    /// Adds to `found`, each once, the parameters whose values this value's
    /// text follows: those its links are bound to and, in turn, those their
    /// values follow.
    virtual void addFollowedParameters(std::vector<const CParameter*>& found) const;

    /// The editor the value wants when `parameter` (which holds it) is
    /// edited in a dialog.
    virtual ValueEditor editorFor(IParameter& parameter) const = 0;

    /// The texts the value is chosen from, in the order they are offered
    /// (a grid cell's drop-down list, the list editor); none for a value
    /// that is not chosen from a list.
    virtual std::optional<std::vector<std::string>> listTexts() const { return std::nullopt; }

    /// The longest text the value takes, in characters; none for a value
    /// without such a maximum.
    virtual std::optional<int> maxTextLength() const { return std::nullopt; }

protected:
    IPropertyValue() = default;
    IPropertyValue(const IPropertyValue&) = default;
    IPropertyValue& operator=(const IPropertyValue&) = default;
};

} // namespace gui
