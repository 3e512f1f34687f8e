#pragma once
// The process-wide pieces of the libcurl transport.
#include <curl/curl.h>

namespace cheyu::curl {

// Initialises libcurl once for the process; safe to call from any thread.
void EnsureGlobalInit();

// The process-wide cookie store for requests that pass no cookie text of their own: a curl share
// of cookies only, locked per data kind so that any number of threads may use it.
CURLSH* SharedCookieStore();

}  // namespace cheyu::curl
