// One lock for the whole module over the stored images that its threads
// copy from and into. Fill threads and priming read (and write) stored PCM
// through the host's data pointers, which stay valid only until the sample
// is replaced or deleted; another object's merge may replace those very
// samples when it converts a source that both objects use. Copies hold the
// lock shared for one cycle; replacing or deleting a sample holds it
// exclusively, so a fill never copies from an image that is being freed,
// and looks at the images afresh (pointers and lengths) in its next cycle.
#pragma once

#include <mutex>
#include <shared_mutex>

namespace tornello {

std::shared_mutex& SampleBankLock();

// Held while copying from or into stored images.
inline std::shared_lock<std::shared_mutex> LockStoredImagesForCopying() {
    return std::shared_lock(SampleBankLock());
}

// Held while replacing or deleting a sample that another object's fill may
// be copying from.
inline std::unique_lock<std::shared_mutex> LockStoredImagesForReplacing() {
    return std::unique_lock(SampleBankLock());
}

}  // namespace tornello
