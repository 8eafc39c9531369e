/*
 * Lets the user edit setup values of the parameter grid, in a dialog or in the cell itself.
 * startDialog decides whether an edit trigger opens a dialog, editInDialog runs the one that suits
 * the value, and storeEdit stores the accepted result. Text typed in a cell comes in through
 * endInPlaceEdit. Both ways check the text with storeTypedValue, refuse masked cells, refill the
 * cell after storing and colour it when the value has changed. Rows count from 1 here, while the
 * rows of a model index count from 0, hence the additions of 1.
 */
#include "grid_editor_launcher.h"

#include <QApplication>
#include <QColor>
#include <QKeyEvent>
#include <QDialog>
#include <QString>

#include <exception>
#include <locale>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "application_locale.h"
#include "command_router.h"
#include "message_service.h"
#include "parameter.h"
#include "parameter_edit_bit_vector_dlg.h"
#include "parameter_edit_date_dlg.h"
#include "parameter_edit_hour_minutes_dlg.h"
#include "parameter_edit_list_dlg.h"
#include "parameter_edit_number_dlg.h"
#include "parameter_edit_settling_date_dlg.h"
#include "parameter_edit_string_dlg.h"
#include "parameter_folder_window.h"
#include "property.h"
#include "property_double_value.h"
#include "property_dword_value.h"
#include "property_float_value.h"
#include "property_int_value.h"
#include "property_total_type_value.h"
#include "selected_cell_requests.h"
#include "setup_mask.h"
#include "typed_value_check.h"
#include "value_editor.h"

namespace gui {

namespace {

// Marks cells whose new value makes the parameter out of step.
const QColor kOutOfStepColour(255, 0, 0);

// Gives the property's name for a setup number: 2 becomes "Setup 2".
std::string setupProperty(int setup)
{
    return "Setup " + std::to_string(setup);
}

/// What an editor dialog is filled from: the parameter, the scratch copy of
/// the edited setup property, the cell's text and how the edit started.
struct EditorInput {
    // This and the two members below are references, so the input must not outlive the edit that
    // created it.
    IParameter& parameter;
    CProperty& scratch;
    const std::locale& loc;
    std::string cellText;
    // Holds 13 for Return or Enter, 1 for a start without a typed character, and otherwise the
    // code of the character typed, as editCharacter gives it.
    int character;
    CParameterEditDlg::ValueCheck check;

    // Lets exceptions through, so it suits properties an editor cannot do without; textOr gives an
    // empty text instead.
    std::string textOf(const char* name) const { return parameter.getProperty(name, loc).getString(); }
    std::string textOr(const char* name) const
    {
        try {
            return textOf(name);
        } catch (const std::exception&) {
            return std::string();
        }
    }
    // A parameter with access 0 still gets its dialog, so its value can be viewed, but
    // editInDialogUnguarded then stores nothing.
    bool readOnly() const { return parameter.getAccess() == 0; }
    // A parameter whose property cannot be read counts as having no default.
    bool hasDefault() const
    {
        try {
            return parameter.getProperty("Factory Default Read", loc).getInt() != 0;
        } catch (const std::exception&) {
            return false;
        }
    }
    CProperty& factory() const { return parameter.getProperty("Factory Setup", loc); }
    // May be null. runEditorFor then chooses PlainNumber, for which the value is not read.
    IPropertyValue* value() const { return scratch.getValue(); }
};

// An ID or name that cannot be read throws and ends the edit, while a missing description is only
// left empty. ID "12" and name "Speed" give the title "12: Speed".
void prepare(CParameterEditDlg& dialog, const EditorInput& input)
{
    dialog.setReadOnly(input.readOnly());
    dialog.setTitle(input.textOf("ID") + ": " + input.textOf("Name"));
    dialog.setDescription(input.textOr("Description"));
    dialog.setValueCheck(input.check);
}

/// Runs the editor; its value text when it closed with OK.
template <class Dialog>
std::optional<std::string> runEditor(Dialog& dialog)
{
    // exec returns once the dialog is closed. No value means that the user cancelled, which
    // differs from an accepted empty text.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.getValueText();
}

std::optional<std::string> runListEditor(const EditorInput& input, QWidget* parent)
{
    CParameterEditListDlg dialog(parent);
    prepare(dialog, input);
    // A value without a list of texts gives an empty list instead of an error.
    dialog.setItems(input.value()->listTexts().value_or(std::vector<std::string>{}));
    dialog.setHasDefault(input.hasDefault());
    dialog.setDefaultText(input.textOr("Factory Setup"));
    dialog.setValueText(input.cellText);
    return runEditor(dialog);
}

// Shows a bit as a list of the two texts "0" and "1" and offers no default. The selected text
// comes from the scratch property and not from the cell.
std::optional<std::string> runBitEditor(const EditorInput& input, QWidget* parent)
{
    CParameterEditListDlg dialog(parent);
    prepare(dialog, input);
    dialog.setHasDefault(false);
    dialog.setItems({"0", "1"});
    dialog.setValueText(input.scratch.getString());
    return runEditor(dialog);
}

std::optional<std::string> runDateEditor(const EditorInput& input, QWidget* parent)
{
    CParameterEditDateDlg dialog(parent);
    prepare(dialog, input);
    // The stored time goes in first, so there is a value to fall back on if the cell's text cannot
    // be read as a date.
    dialog.setValue(input.scratch.getTime());
    // The default is optional: if the factory setup cannot be read, the dialog opens without one
    // being set.
    try {
        dialog.setDefault(input.factory().getTime());
    } catch (const std::exception&) {
    }
    try {
        dialog.setValueText(input.cellText);
    } catch (const std::exception&) {
        // A cell text that is no date leaves the value as it was.
    }
    return runEditor(dialog);
}

// Starts from the stored time only; unlike the plain date editor it does not apply the cell's
// text.
std::optional<std::string> runSettlingDateEditor(const EditorInput& input, QWidget* parent)
{
    CParameterEditSettlingDateDlg dialog(parent);
    prepare(dialog, input);
    dialog.setValue(input.scratch.getTime());
    try {
        dialog.setDefault(input.factory().getTime());
    } catch (const std::exception&) {
    }
    return runEditor(dialog);
}

std::optional<std::string> runStringEditor(const EditorInput& input, QWidget* parent)
{
    CParameterEditStringDlg dialog(parent);
    prepare(dialog, input);
    dialog.setValueText(input.scratch.getString());
    dialog.setDefaultText(input.textOr("Factory Setup"));
    // Max is read first, so if only Min fails, the maximum still applies, and if Max fails,
    // neither limit is set. The editor opens in both cases, after the message.
    try {
        dialog.setMaxLength(std::stoi(input.textOf("Max")));
        dialog.setMinLength(std::stoi(input.textOf("Min")));
    } catch (const std::exception&) {
        showMessage("Error setting Maximum and Minimums string length for this parameter", MessageIcon::None,
                    MessageButtons::Ok, "Information");
    }
    // Return and a start without a character keep the cell's text for editing. A typed character
    // replaces it: typing A on a cell that shows "Pump" opens the editor with "A", ready for the
    // next letter.
    if (input.character == 13 || input.character == 1) {
        dialog.setValueText(input.cellText);
    } else {
        dialog.setValueText(QString(QChar(input.character)).toStdString());
        dialog.setContinueTyping(true);
    }
    return runEditor(dialog);
}

std::optional<std::string> runBitVectorEditor(const EditorInput& input, QWidget* parent)
{
    // The cast is not checked at run time. It holds only as long as the BitVector kind is answered
    // by integer values alone, and the cast for hours and minutes depends on the same rule for its
    // kind.
    const auto& value = static_cast<const CPropertyIntValue&>(*input.value());
    CParameterEditBitVectorDlg dialog(parent);
    prepare(dialog, input);
    dialog.setValue(input.scratch.getInt());
    dialog.setMinimum(value.getMinimum());
    dialog.setMaximum(value.getMaximum());
    dialog.setDefault(input.factory().getInt());
    return runEditor(dialog);
}

// Sets the common fields itself instead of calling prepare, and so gives the dialog no value
// check. Its text is checked after the dialog has closed, by acceptText in editInDialogUnguarded.
std::optional<std::string> runHourMinutesEditor(const EditorInput& input, QWidget* parent)
{
    const auto& value = static_cast<const CPropertyIntValue&>(*input.value());
    CParameterEditHourMinutesDlg dialog(parent);
    dialog.setMinimum(value.getMinimum());
    dialog.setMaximum(value.getMaximum());
    dialog.setTitle(input.textOf("ID") + ": " + input.textOf("Name"));
    dialog.setDescription(input.textOr("Description"));
    dialog.setValue(input.scratch.getInt());
    dialog.setReadOnly(input.readOnly());
    return runEditor(dialog);
}

void fillNumberEditor(CParameterEditNumberDlg& dialog, const EditorInput& input, ValueEditor kind)
{
    // Each kind is the answer of the very class cast to here.
    const IPropertyValue* value = input.value();
    // In each case the current value comes from the scratch property, the limits from its value
    // object and the default from the factory setup. The setters must match the number type, so
    // that limits are not converted on the way.
    switch (kind) {
    case ValueEditor::SignedNumber: {
        const auto& integer = static_cast<const CPropertyIntValue&>(*value);
        dialog.setValueInt(input.scratch.getInt());
        dialog.setMinimumInt(integer.getMinimum());
        dialog.setMaximumInt(integer.getMaximum());
        dialog.setDefaultInt(input.factory().getInt());
        break;
    }
    case ValueEditor::UnsignedNumber: {
        const auto& dword = static_cast<const CPropertyDWordValue&>(*value);
        dialog.setValueDWord(input.scratch.getDWord());
        dialog.setMinimumDWord(dword.getMinimum());
        dialog.setMaximumDWord(dword.getMaximum());
        dialog.setDefaultDWord(input.factory().getDWord());
        break;
    }
    case ValueEditor::SingleNumber: {
        const auto& single = static_cast<const CPropertyFloatValue&>(*value);
        try {
            dialog.setPrecision(single.getPrecision());
            dialog.setValueFloat(input.scratch.getFloat());
            dialog.setMinimumFloat(single.getMinimum());
            dialog.setMaximumFloat(single.getMaximum());
            dialog.setDefaultFloat(input.factory().getFloat());
        } catch (const std::exception&) {
            // The editor opens with what was filled so far.
        }
        break;
    }
    case ValueEditor::DoubleNumber: {
        const auto& real = static_cast<const CPropertyDoubleValue&>(*value);
        // There is no guard here as in the case before: an exception leaves the function, and
        // editInDialog reports it.
        dialog.setPrecision(real.getPrecision());
        dialog.setValueDouble(input.scratch.getDouble());
        dialog.setMinimumDouble(real.getMinimum());
        dialog.setMaximumDouble(real.getMaximum());
        dialog.setDefaultDouble(input.factory().getDouble());
        break;
    }
    case ValueEditor::TotalNumber: {
        const auto& total = static_cast<const CPropertyTotalTypeValue&>(*value);
        // This kind shares the setters for double but sets no precision.
        dialog.setValueDouble(input.scratch.getDouble());
        dialog.setMinimumDouble(total.getMinimum());
        dialog.setMaximumDouble(total.getMaximum());
        dialog.setDefaultDouble(input.factory().getDouble());
        break;
    }
    default:
        break; // nothing of the value to fill in
    }
}

std::optional<std::string> runNumberEditor(const EditorInput& input, ValueEditor kind, QWidget* parent)
{
    CParameterEditNumberDlg dialog(parent);
    prepare(dialog, input);
    dialog.setHasDefault(input.hasDefault());
    fillNumberEditor(dialog, input, kind);
    dialog.setValueCheck(input.check);
    // Must follow fillNumberEditor, because the value and its limits are set there.
    dialog.clampValue();
    return runEditor(dialog);
}

/// Opens the editor the value asks for; the new text when it closed with OK.
std::optional<std::string> runEditorFor(const EditorInput& input, QWidget* parent)
{
    const IPropertyValue* value = input.value();
    // A property without a value object still gets an editor, the number dialog with no value or
    // limits filled in.
    const ValueEditor kind = value != nullptr ? value->editorFor(input.parameter) : ValueEditor::PlainNumber;
    // The kinds are listed without a default, so a compiler can warn here when a new one is added.
    // The number kinds share one dialog and leave the switch together.
    switch (kind) {
    case ValueEditor::List:
        return runListEditor(input, parent);
    case ValueEditor::Bit:
        return runBitEditor(input, parent);
    case ValueEditor::Date:
        return runDateEditor(input, parent);
    case ValueEditor::SettlingDate:
        return runSettlingDateEditor(input, parent);
    case ValueEditor::Text:
        return runStringEditor(input, parent);
    case ValueEditor::BitVector:
        return runBitVectorEditor(input, parent);
    case ValueEditor::HourMinutes:
        return runHourMinutesEditor(input, parent);
    case ValueEditor::SignedNumber:
    case ValueEditor::UnsignedNumber:
    case ValueEditor::SingleNumber:
    case ValueEditor::DoubleNumber:
    case ValueEditor::TotalNumber:
    case ValueEditor::PlainNumber:
        break;
    }
    return runNumberEditor(input, kind, parent);
}

} // namespace

CGridEditorLauncher::CGridEditorLauncher(CParameterFolderWindow& grid) : grid_(grid)
{
    // One click leads to one dialog at most; a repeating timer would open it again and again.
    delayedDialog_.setSingleShot(true);
    // The grid is the context of the connection, so the function is not called once the grid is
    // destroyed.
    QObject::connect(&delayedDialog_, &QTimer::timeout, &grid_, [this] {
        // Read when the time is up and not at the click, so the dialog opens on whatever cell is
        // current by then. The 1 passed along means that no character was typed.
        const QModelIndex current = grid_.currentIndex();
        if (current.isValid())
            editInDialog(current.row() + 1, current.column(), 1);
    });
}

CGridEditorLauncher::DialogStart
CGridEditorLauncher::startDialog(const QModelIndex& index, QAbstractItemView::EditTrigger trigger, const QEvent* event)
{
    // The trigger is remembered on each call, also when nothing opens, because opensDialog has to
    // know which one came just before.
    const QAbstractItemView::EditTrigger previous = lastTrigger_;
    lastTrigger_ = trigger;
    const int character = editCharacter(event);
    // A masked cell is refused here before its trigger matters; editInDialogUnguarded tests it
    // again for the delayed call, which does not pass through here.
    if (isMaskedCell(index.row() + 1, index.column()) || !opensDialog(index, trigger, previous, character))
        return DialogStart::NotOpened;
    if (trigger == QAbstractItemView::SelectedClicked) {
        // A double click may still follow; it opens the editor instead.
        delayedDialog_.start(QApplication::doubleClickInterval());
        return DialogStart::Waiting;
    }
    // Ends the wait of an earlier click, which would otherwise open a second dialog for the same
    // double click.
    delayedDialog_.stop();
    editInDialog(index.row() + 1, index.column(), character);
    return DialogStart::Opened;
}

// An event that is not a key press gives 1, as does a key without text such as Shift. The key for
// a lower case a gives 97, and both Return and Enter give 13.
int CGridEditorLauncher::editCharacter(const QEvent* event)
{
    if (!event || event->type() != QEvent::KeyPress)
        return 1;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return 13;
    return key->text().isEmpty() ? 1 : key->text().at(0).unicode();
}

/// The view asks on every press and release whether to edit.
bool CGridEditorLauncher::opensDialog(const QModelIndex& index, QAbstractItemView::EditTrigger trigger,
                                      QAbstractItemView::EditTrigger previous, int character) const
{
    // Qt passes this value when code asks for an edit directly, so the grid's own triggers do not
    // apply.
    if (trigger == QAbstractItemView::AllEditTriggers)
        return true;
    if (!(trigger & grid_.editTriggers()))
        return false;
    switch (trigger) {
    case QAbstractItemView::SelectedClicked:
        // A click that follows a double click is the tail of that double click, and taking it as a
        // new one would open the dialog again.
        return previous != QAbstractItemView::DoubleClicked && grid_.selectionModel()->isSelected(index);
    case QAbstractItemView::AnyKeyPressed:
        // The value 1 stands for no character, and control characters such as Escape, which is 27,
        // are not printable; neither starts an edit.
        return character != 1 && QChar(character).isPrint();
    default:
        return true;
    }
}

// Gives null for a row without a stored parameter; callers must test for it before they store
// anything.
CParameter* CGridEditorLauncher::parameterOfRow(int row) const
{
    return grid_.rowMap().parameterOf(row);
}

// A row without an entry answers false, so false alone does not mean that the cell can be edited.
bool CGridEditorLauncher::isMaskedCell(int row, int column) const
{
    IParameter* entry = grid_.rowMap().entryOf(row);
    return entry != nullptr && isMaskedSetup(*entry, grid_.getHeadingText(column));
}

// Gives the limit for text typed straight into the cell. There is none for a column that is not a
// setup, for a value that is not edited as text, or when Max cannot be read as a number.
std::optional<int> CGridEditorLauncher::typingLimit(int row, int column) const
{
    CParameter* parameter = parameterOfRow(row);
    const int setup = setupOfHeading(grid_.getHeadingText(column));
    if (parameter == nullptr || setup == 0)
        return std::nullopt;
    try {
        const std::locale loc = applicationLocale();
        const IPropertyValue* value = parameter->getProperty(setupProperty(setup), loc).peekValue();
        if (value == nullptr || value->editorFor(*parameter) != ValueEditor::Text)
            return std::nullopt;
        return typedTextLimit(std::stoi(parameter->getProperty("Max", loc).getString()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Shows the reason for a refusal itself, so a caller that gets no value only has to restore the
// cell. An accepted value is handed back and still has to go through onCellEdited.
std::optional<TypedValue> CGridEditorLauncher::acceptText(CParameter& parameter, CProperty& held,
                                                          const std::string& text)
{
    TypedValueStore store = storeTypedValue(parameter, held, text);
    if (!store.verdict.accepted) {
        showMessage(store.verdict.message);
        return std::nullopt;
    }
    return std::move(store.value);
}

void CGridEditorLauncher::showOutOfStep(CParameter& parameter, int row, int column)
{
    // The cell to the right is coloured as well, if there is one. With five columns, an edit in
    // column 3 colours 3 and 4, and an edit in column 4 colours only 4.
    if (column + 1 < grid_.gridColumnCount())
        grid_.setCellTextColour(row, column + 1, kOutOfStepColour);
    grid_.setCellTextColour(row, column, kOutOfStepColour);
    parameter.setSynchronized(false);
}

void CGridEditorLauncher::reportFailedEdit(int row, int column, std::exception_ptr failure)
{
    // Refilled before the failure is shown, so the cell no longer displays the rejected edit while
    // the message is open.
    grid_.refillCell(row, column);
    CCommandRouter::showFailure(std::move(failure));
}

// Catches whatever the edit throws, because it is called from Qt's event handling and from a
// timer, and exceptions must not pass through Qt's event loop. True means that a value was stored.
bool CGridEditorLauncher::editInDialog(int row, int column, int character)
{
    try {
        return editInDialogUnguarded(row, column, character);
    } catch (...) {
        reportFailedEdit(row, column, std::current_exception());
    }
    grid_.setFocus();
    return false;
}

bool CGridEditorLauncher::editInDialogUnguarded(int row, int column, int character)
{
    CParameter* parameter = parameterOfRow(row);
    const int setup = setupOfHeading(grid_.getHeadingText(column));
    // Repeats the tests for a setup column and a masked cell, since the delayed dialog and other
    // callers may come with any cell.
    if (parameter == nullptr || setup == 0 || isMaskedCell(row, column))
        return false;
    const std::locale loc = applicationLocale();
    std::unique_ptr<CProperty> scratch;
    // A range error while the value is copied ends the edit with a plain message. Other exceptions
    // go on to editInDialog.
    try {
        scratch = std::make_unique<CProperty>(parameter->getProperty(setupProperty(setup), loc));
    } catch (const std::range_error&) {
        showMessage("Error getting the value!");
        grid_.setFocus();
        return false;
    }
    // This is the parameter's own property, against which texts are checked; the scratch copy
    // above only fills the dialog.
    CProperty& held = parameter->getProperty(setupProperty(setup), loc);
    // A setup that takes no text opens no editor, which could only show a
    // number the setup does not hold.
    if (const std::optional<std::string> refusal = refusalOfEveryText(held)) {
        showMessage(*refusal);
        grid_.setFocus();
        return false;
    }
    // The editors the user types into apply the rule at OK and stay open
    // on a refusal; what it accepted there is what is stored.
    std::optional<TypedValue> accepted;
    // The dialog may call this more than once, and a refused text leaves the accepted value
    // untouched. It captures local variables by reference, which works because the dialog runs and
    // closes within this function.
    const auto check = [&](const std::string& text) {
        TypedValueStore store = storeTypedValue(*parameter, held, text);
        if (store.verdict.accepted)
            accepted = std::move(store.value);
        return store.verdict;
    };
    const EditorInput input{*parameter, *scratch, loc, grid_.getCellText(row, column), character, check};
    const std::optional<std::string> newText = runEditorFor(input, &grid_);
    // Cancelling and closing a read-only dialog with OK end alike, with nothing stored.
    if (!newText || input.readOnly()) {
        grid_.setFocus();
        return false;
    }
    // Covers a dialog that closed without running the check, such as the one for hours and
    // minutes, which is not given it.
    if (!accepted)
        accepted = acceptText(*parameter, held, *newText);
    if (!accepted) {
        grid_.refillCell(row, column);
        grid_.setFocus();
        return false;
    }
    // The accepted value is stored and not the dialog's text, so the text is not interpreted a
    // second time.
    storeEdit(*parameter, row, column, *accepted);
    grid_.setFocus();
    return true;
}

// Guards the edit in the cell as editInDialog guards the dialog: an exception restores the cell
// and is shown to the user.
void CGridEditorLauncher::endInPlaceEdit(int row, int column, const std::string& text)
{
    try {
        endInPlaceEditUnguarded(row, column, text);
    } catch (...) {
        reportFailedEdit(row, column, std::current_exception());
    }
}

void CGridEditorLauncher::endInPlaceEditUnguarded(int row, int column, const std::string& text)
{
    // Parameter rows start at 1, so with a row count of 4 the valid rows are 1 to 3. Anything else
    // is ignored.
    if (row < 1 || row >= grid_.gridRowCount())
        return;
    CParameter* parameter = parameterOfRow(row);
    if (parameter == nullptr)
        return; // an "N/A" row holds nothing to store into
    const int setup = setupOfHeading(grid_.getHeadingText(column));
    if (setup == 0) {
        // Only setup values are stored; any other cell shows again what the
        // project holds, never a text that went nowhere.
        grid_.refillCell(row, column);
        return;
    }
    // The cell gets its own content back, and the typed text is dropped without a message.
    if (isMaskedCell(row, column)) {
        grid_.refillCell(row, column);
        return;
    }
    CProperty& held = parameter->getProperty(setupProperty(setup), applicationLocale());
    const std::optional<TypedValue> accepted = acceptText(*parameter, held, text);
    if (!accepted) {
        grid_.refillCell(row, column);
        return;
    }
    // A copy is needed, because held refers to the parameter's own property and shows the new
    // value once it is stored.
    const CProperty before(held);
    grid_.onCellEdited(row, column, *accepted);
    grid_.refillCell(row, column);
    // Typing 50 over a stored 50 changes nothing, so the parameter is not marked.
    if (!holdsSameValue(before, held))
        showOutOfStep(*parameter, row, column);
    // Other cells may show texts that depend on this parameter, so they are refilled once the new
    // value is in place.
    CParameterFolderWindow::refillCellsFollowing(grid_, *parameter);
}

// Does for the dialog what the end of endInPlaceEditUnguarded does for the cell: store, refill,
// compare, mark, and then refill what follows. A change to these steps in one place usually
// belongs in the other too.
void CGridEditorLauncher::storeEdit(CParameter& parameter, int row, int column, const TypedValue& value)
{
    const std::string edited = setupProperty(setupOfHeading(grid_.getHeadingText(column)));
    // Taken before onCellEdited, because the comparison below needs the old value beside the new
    // one.
    const CProperty before(parameter.getProperty(edited, applicationLocale()));
    grid_.onCellEdited(row, column, value);
    grid_.refillCell(row, column);
    // Out of step once a new value is stored: a store that fails, or OK on
    // the value the parameter holds, leaves the parameter as it was.
    if (!holdsSameValue(before, parameter.getProperty(edited, applicationLocale())))
        showOutOfStep(parameter, row, column);
    CParameterFolderWindow::refillCellsFollowing(grid_, parameter);
}

} // namespace gui
