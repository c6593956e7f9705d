#include "output/temporary_paths.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

#include <unistd.h>

namespace veltrana {

namespace {

constexpr int Places = 8;
constexpr std::size_t MaxPathBytes = 4096;

enum PlaceState : int { Free, Filling, Registered };

struct Place
{
    std::atomic<int> state { Free };
    char path[MaxPathBytes] {};
};

std::array<Place, Places> places;

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the states");

void onSignal(int signalNumber)
{
    removeTemporaryPaths();
    // The handler was installed to run once: the signal now does what it would have done.
    std::raise(signalNumber);
}

}   // namespace

TemporaryPath::TemporaryPath(const std::string &path) noexcept
{
    if (path.empty() || path.size() >= MaxPathBytes)
        return;
    for (int index = 0; index < Places; ++index) {
        int expected = Free;
        Place &place = places[static_cast<std::size_t>(index)];
        if (!place.state.compare_exchange_strong(expected, Filling))
            continue;
        std::memcpy(place.path, path.c_str(), path.size() + 1);
        place.state.store(Registered);
        m_place = index;
        return;
    }
}

TemporaryPath::~TemporaryPath()
{
    if (m_place >= 0)
        places[static_cast<std::size_t>(m_place)].state.store(Free);
}

void removeTemporaryPaths() noexcept
{
    // A folder goes only once it is empty: the second round removes the folders whose files the
    // first round removed.
    for (int round = 0; round < 2; ++round)
        for (Place &place : places)
            if (place.state.load() == Registered && ::unlink(place.path) != 0)
                ::rmdir(place.path);
}

void removeTemporaryPathsOnSignals()
{
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    for (const int signalNumber : { SIGINT, SIGTERM })
        ::sigaction(signalNumber, &action, nullptr);
}

}   // namespace veltrana
