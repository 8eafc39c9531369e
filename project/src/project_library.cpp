// The project library's sources are its folder classes; this unit keeps the
// library well-formed until the first of them is added.
namespace gui {
}
