// What observers (tests, benchmarks, the author's tool) may see of a run
// object's playback: one plain snapshot, taken by the module and handed
// across the module's boundary by GetPlaybackStatus, so that no observer
// reads the run state's fields or its memory layout. Every field is a
// fixed-width integer, laid out alike on every build of one compiler.
#pragma once

#include <cstdint>

namespace tornello {

struct PlaybackStatus {
    int32_t fillState = 0;       // the value of getGeneratingStatus
    int32_t introSample = 0;     // the pair last given to a merge
    int32_t loopSample = 0;
    int32_t mergedSample = 0;    // the object's merged sample, 0 for none
    int32_t generationActive = 0;   // 1 while the merged sample still needs filling
    int32_t fillRunning = 0;        // 1 while a fill thread runs for it
    int32_t fillStopRequested = 0;  // 1 while its fill thread is being asked to end
    int32_t decodingWhilePlaying = 0;  // 1 while its sources are still being decoded
    int32_t startedWhileDecoding = 0;  // 1 when the last start did not decode whole first
    int32_t startedAsStored = 0;       // 1 when the last merge decoded nothing: both
                                       // sources were 16-bit PCM as the bank held them
    int32_t mergeBusy = 0;          // 1 while a merge runs
    int32_t oggBusy = 0;            // 1 while an Ogg import runs
    int32_t activeWorkers = 0;      // the object's workers still running
    int32_t oggSourceSample = -1;   // the Ogg cache
    int32_t oggIntroSample = 0;
    int32_t oggLoopSample = 0;
    // Where the PCM of the pair lies, as the last merge found it.
    int32_t introDataOffset = 0;
    int32_t introDataSize = 0;
    int32_t mergedDataOffset = 0;
    int32_t mergedDataSize = 0;
    // The fill's cursors: where it writes next in the ring, where it reads
    // next in the source it streams, whether the intro is the shorter, and
    // the bytes played and written as it counts them.
    int32_t writePos = 0;
    int32_t sourceReadPos = 0;
    int32_t introShorter = 0;
    int32_t playedBytes = 0;
    int64_t streamWritten = 0;
};

}  // namespace tornello
