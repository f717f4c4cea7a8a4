/*
 * Forwards every parking call to a ParkingService that is installed at run time, answering a
 * neutral value (failed, false, none, 0) or doing nothing when none is installed. The installed
 * service sits in one shared slot guarded by a mutex; each call copies it out under the lock and
 * then calls it unlocked, so a concurrent install cannot destroy a service mid-call.
 */
#include "parking/WindowParking.h"

#include "platform/core/AppIdentity.h"
#include "platform/defaults/SettingsTable.h"

#include <mutex>

namespace {

// Function-local statics are built on first use, so the slot and its mutex exist even when called
// during other static initialisation.
std::mutex& serviceMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ParkingService>& installedService()
{
    static std::shared_ptr<ParkingService> service;
    return service;
}

}  // namespace

WindowParking::WindowParking() : queue_(core::AppIdentity::current().bundleIdentifier + ".windowparking") {}

WindowParking& WindowParking::shared()
{
    static WindowParking instance;
    return instance;
}

// Installing an empty pointer uninstalls the service, so every call falls back to its neutral
// answer.
void WindowParking::install(std::shared_ptr<ParkingService> service)
{
    std::lock_guard lock(serviceMutex());
    installedService() = std::move(service);
}

// Returns a copy, so the caller owns the service for the call even if another thread replaces it
// meanwhile.
std::shared_ptr<ParkingService> WindowParking::service()
{
    std::lock_guard lock(serviceMutex());
    return installedService();
}

WindowParking::RescueOutcome WindowParking::rescueOutcome(desktop::WindowID windowID)
{
    const auto parking = service();
    // Without a service a rescue counts as failed rather than as some other outcome.
    return parking ? parking->rescueOutcome(windowID) : RescueOutcome::failed;
}

bool WindowParking::isBorrowedByPinnedPreview(desktop::WindowID windowID)
{
    const auto parking = service();
    return parking && parking->isBorrowedByPinnedPreview(windowID);
}

void WindowParking::prewarmDisplay(desktop::WindowID windowID)
{
    if (const auto parking = service()) parking->prewarmDisplay(windowID);
}

void WindowParking::restoreAsync(desktop::WindowID windowID)
{
    if (const auto parking = service()) parking->restoreAsync(windowID);
}

bool WindowParking::bringBackForUser(desktop::WindowID windowID)
{
    const auto parking = service();
    return parking && parking->bringBackForUser(windowID);
}

std::optional<core::Rect> WindowParking::takeOver(desktop::WindowID windowID)
{
    const auto parking = service();
    return parking ? parking->takeOver(windowID) : std::nullopt;
}

void WindowParking::giveBack(desktop::WindowID windowID)
{
    if (const auto parking = service()) parking->giveBack(windowID);
}

void WindowParking::releaseTakeover(desktop::WindowID windowID)
{
    if (const auto parking = service()) parking->releaseTakeover(windowID);
}

int WindowParking::parkedCount()
{
    const auto parking = service();
    return parking ? parking->parkedCount() : 0;
}

int WindowParking::parkedCountSnapshot()
{
    const auto parking = service();
    return parking ? parking->parkedCountSnapshot() : 0;
}

void WindowParking::restoreAllBlocking(double timeout)
{
    if (const auto parking = service()) parking->restoreAllBlocking(timeout);
}

void WindowParking::restoreForActivatedApp(desktop::Pid pid, std::optional<desktop::Pid> frontmostPID)
{
    if (const auto parking = service()) parking->restoreForActivatedApp(pid, frontmostPID);
}

// Read straight from the settings, so it answers even with no service installed.
bool WindowParking::rescueWithPips() { return defaults::setting::foreignRescueWithPips.value(); }
