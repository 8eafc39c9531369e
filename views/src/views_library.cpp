// The views library's sources are its windows and dialogs; this unit keeps
// the library well-formed until the first of them is added.
namespace gui {
}
