/*
 * Defines the language facet; its zero count leaves deletion to the locales holding it.
 */
#include "language_facet.h"

#include <utility>

namespace gui {

std::locale::id CLanguageFacet::id;

CLanguageFacet::CLanguageFacet(std::string key) : std::locale::facet(0), key_(std::move(key)) {}

} // namespace gui
