// Finding the entry that a name means when letter case does not count.
//
// MS-DOS names know no letter case, Linux names do: "FB.DAT" must find the
// file "fb.dat". Each component of the name (every directory and the last
// part) is looked up in its directory by comparing folded bytes. Where
// several entries match, the one spelled exactly as given wins, otherwise
// the first in byte order. "." and ".." and a leading "/" pass unchanged; a
// component that matches nothing (or whose directory cannot be read) stays
// as given, so that the call made with the name fails as it should.
#pragma once

#include <string>
#include <string_view>

namespace zelvane::platform {

std::string ResolveFoldedName(std::string_view name);

}  // namespace zelvane::platform
