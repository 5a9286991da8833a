// PersistWrites: the saved data just changed (a store write, a file in the data folder). On a
// desktop the change is on disk already and this does nothing; in a browser page the data folder
// lives in memory over the page's IndexedDB, and this starts copying it there at once, so a
// closed or killed tab loses nothing that was saved before.
#pragma once

namespace vt {

void PersistWrites();

}  // namespace vt
