// Memory that runs out where no exception can carry the news.
//
// A failing allocation throws std::bad_alloc, and the run ends with
// failure 7 where it is caught. But the C++ runtime needs memory of its own
// to throw: under a tight limit it may find none, even for its emergency
// reserve at start-up, and then it calls std::terminate instead, which
// would abort the program. From here on, such an end shows failure 7 on
// the line log and ends the program with exit status 7.
#pragma once

namespace zelvane::driver {

// Called first thing in main, before anything allocates.
void EndWithFailure7WhereNothingCanBeThrown();

}  // namespace zelvane::driver
