/*
 * Turns description records into text for gtest failure messages. The overload for a whole
 * description calls the one for each block, which in turn calls the one for each enumeration item,
 * and two local helpers write the named fields. Empty fields and lists are left out, so the text
 * shows just what was filled. Values stand in quotes, which makes trailing blanks such as in "20 "
 * visible.
 */
#include "description_printer.h"

#include <string>
#include <vector>

namespace persona {

namespace {

void printList(std::ostream& os, const char* name, const std::vector<std::string>& items)
{
    if (items.empty())
        return;
    os << ' ' << name << "=[";
    // The comma goes before every item but the first. Empty items still show as "", so a list with
    // a gap differs from a shorter one.
    for (std::size_t i = 0; i < items.size(); ++i)
        os << (i ? "," : "") << '"' << items[i] << '"';
    os << ']';
}

void printField(std::ostream& os, const char* name, const std::string& value)
{
    if (!value.empty())
        os << ' ' << name << "=\"" << value << '"';
}

} // namespace

// gtest looks these overloads up in the namespace of the argument's type, so they have to stay in
// persona.
void PrintTo(const CEnumItem& item, std::ostream* os)
{
    *os << '(' << item.value << ",\"" << item.text << "\")";
}

void PrintTo(const CParameterBlock& b, std::ostream* os)
{
    *os << "{id=\"" << b.id << '"';
    printField(*os, "register", b.modbusRegister);
    printField(*os, "numberofregs", b.numberOfRegs);
    printField(*os, "access", b.access);
    printField(*os, "datatype", b.datatype);
    printField(*os, "format", b.format);
    printField(*os, "group", b.group);
    printField(*os, "hide", b.hide);
    printField(*os, "scalefactor", b.scaleFactor);
    printField(*os, "offset", b.offset);
    printField(*os, "default", b.defaultValue);
    printField(*os, "min", b.min);
    printField(*os, "max", b.max);
    printField(*os, "unit", b.unit);
    printList(*os, "names", b.names);
    printList(*os, "texts", b.texts);
    if (!b.enumItems.empty()) {
        *os << " enum=[";
        for (const CEnumItem& item : b.enumItems)
            PrintTo(item, os);
        *os << ']';
    }
    *os << '}';
}

void PrintTo(const CDeviceDescription& d, std::ostream* os)
{
    *os << "\n{";
    printField(*os, "version", d.version);
    printField(*os, "deviceclass", d.deviceClass);
    printField(*os, "devicename", d.deviceName);
    printField(*os, "code", d.code);
    printList(*os, "locales", d.locales);
    printList(*os, "optionmodules", d.optionModuleFiles);
    printField(*os, "passwordparameter", d.passwordParameter);
    printField(*os, "unitparameter", d.unitParameter);
    printField(*os, "codeparameter", d.codeParameter);
    printList(*os, "groupids", d.groupIds);
    // A group without names prints nothing here; its place shows only in the number of group ids.
    for (const auto& names : d.groupNames)
        printList(*os, "group", names);
    for (const CParameterBlock& block : d.blocks) {
        *os << "\n  block ";
        PrintTo(block, os);
    }
    for (const std::string& error : d.errors)
        *os << "\n  error \"" << error << '"';
    *os << "}\n";
}

} // namespace persona
