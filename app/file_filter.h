// File-dialog filters, from the "description|patterns|...||" form the dialog's logic states
// them in to the "description (patterns)" name filters that file dialogs take.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// "TMOT Files (*.tmot)|*.tmot|All Files (*.*)|*.*||" gives "TMOT Files (*.tmot)" and
// "All Files (*)": "*.*" becomes "*" so that it also matches names without a dot. Several
// patterns of one entry are separated by ';' in and by ' ' out.
std::vector<std::string> nameFilters(std::string_view filter);

}  // namespace vantrel
