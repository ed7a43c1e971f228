#include "app/library/LibraryReadThread.h"

#if JUCE_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

LibraryReadThread::LibraryReadThread (const DeviceInfo& modelToRead, const juce::File& folderToRead,
                                      Reader readerToUse, OnRead onReadToUse)
    : juce::Thread ("library read")
    , model (modelToRead)
    , folder (folderToRead)
    , reader (std::move (readerToUse))
    , onRead (std::move (onReadToUse))
{
    if (!startThread())
    {
        // Without a thread of its own the folder is read here, as it always was.
        run();
    }
}

LibraryReadThread::~LibraryReadThread()
{
    cancelPendingUpdate();
    waitForThreadToExit (-1);
}

void LibraryReadThread::abandon()
{
    onRead = nullptr;
    cancelPendingUpdate();
}

void LibraryReadThread::run()
{
#if JUCE_LINUX
    // The read yields the processor to the window whenever both want it: on a busy machine the
    // window's first paint and its redraws come before the rows, which arrive a little later.
    setpriority (PRIO_PROCESS, static_cast<id_t> (gettid()), 10);
#endif
    auto presets = reader (model, folder,
                           [this] (const juce::File&, const unsigned char*, size_t)
                           { counted.fetch_add (1, std::memory_order_relaxed); });
    {
        const std::lock_guard<std::mutex> lock (resultLock);
        result = std::move (presets);
    }
    ended = true;
    triggerAsyncUpdate();
}

void LibraryReadThread::handleAsyncUpdate()
{
    juce::Array<LibraryPreset> presets;
    {
        const std::lock_guard<std::mutex> lock (resultLock);
        presets.swapWith (result);
    }
    // Called last: it may delete this object.
    if (auto callback = std::exchange (onRead, nullptr))
        callback (std::move (presets));
}
