// The platform library's sources are its Qt services; this unit keeps the
// library well-formed until the first of them is added.
namespace gui {
}
