#include "net/curl_share.h"

#include <array>
#include <mutex>

namespace cheyu::curl {
namespace {

std::array<std::mutex, CURL_LOCK_DATA_LAST> g_locks;

void Lock(CURL*, curl_lock_data data, curl_lock_access, void*) { g_locks[data].lock(); }
void Unlock(CURL*, curl_lock_data data, void*) { g_locks[data].unlock(); }

}  // namespace

void EnsureGlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURLSH* SharedCookieStore() {
  // Made once and kept until the process ends, like the platform store it stands for.
  static CURLSH* share = [] {
    EnsureGlobalInit();
    CURLSH* s = curl_share_init();
    curl_share_setopt(s, CURLSHOPT_LOCKFUNC, Lock);
    curl_share_setopt(s, CURLSHOPT_UNLOCKFUNC, Unlock);
    curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    return s;
  }();
  return share;
}

}  // namespace cheyu::curl
