/*
 * Provides the single module-wide lock over stored images, created on first use.
 */
#include "wav/SampleBankGuard.h"

namespace tornello {

std::shared_mutex& SampleBankLock() {
    static std::shared_mutex lock;
    return lock;
}

}  // namespace tornello
