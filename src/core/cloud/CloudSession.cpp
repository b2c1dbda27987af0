// The installed account record and its listener.
#include "core/cloud/CloudSession.h"

#include <utility>

namespace {

// The record is not owned here: it is only pointed to, so the installer keeps it alive while it
// stays installed.
struct installed_account {
    cloud_user_info* account = nullptr;
    std::function<void()> listener;
};

installed_account& Installed() {
    static installed_account installed;
    return installed;
}

} // namespace

void CloudInstallAccountRecord(cloud_user_info* account, std::function<void()> listener) {
    // A null record also drops the listener, so changes made to the empty record tell no one.
    Installed() = {account, account ? std::move(listener) : nullptr};
}

cloud_user_info& CloudSignedInAccount() {
    // With no record installed, reads and writes go to this function-local empty record.
    static cloud_user_info empty;
    return Installed().account ? *Installed().account : empty;
}

void CloudSetSignedInAccount(const cloud_user_info& info) {
    CloudSignedInAccount() = info;
    if (Installed().listener)
        Installed().listener();
}
