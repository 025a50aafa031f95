/*
 * Makes blocking HTTP requests through a libcurl that is found at run time. Load() opens the
 * library, fills a table of function pointers, runs the global set-up once and hands both the
 * table and one easy handle to the client. Post() and Get() both end in Perform(), which sets the
 * options, runs the transfer and turns the outcome into an HttpReply. The handle keeps its options
 * and connection between requests, so a client serves one request at a time. Another thread may
 * end a transfer early through the flag given to set_abort().
 */
#include "journal/http_client.h"

#include <dlfcn.h>

// Only the types and constants: the calls come through dlsym().
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <mutex>
#include <utility>

namespace urok::journal {

// The calls of libcurl this client makes.
struct HttpClient::Api {
  // These signatures must match libcurl's own: Bind() casts whatever dlsym() finds, so the
  // compiler cannot notice a difference.
  CURLcode (*global_init)(long flags) = nullptr;
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL* curl, CURLoption option, ...) = nullptr;
  CURLcode (*easy_perform)(CURL* curl) = nullptr;
  CURLcode (*easy_getinfo)(CURL* curl, CURLINFO info, ...) = nullptr;
  void (*easy_cleanup)(CURL* curl) = nullptr;
  const char* (*easy_strerror)(CURLcode code) = nullptr;
  curl_slist* (*slist_append)(curl_slist* list, const char* text) = nullptr;
  void (*slist_free_all)(curl_slist* list) = nullptr;
};

namespace {

// Fn is deduced from the table's field, which gives the cast its type. An error already noted is
// left alone, so the first missing name is the one reported.
template <typename Fn>
bool Bind(void* library, const char* name, Fn& fn, std::string& error) {
  fn = reinterpret_cast<Fn>(::dlsym(library, name));
  if (fn == nullptr && error.empty()) error = std::string("it has no ") + name;
  return fn != nullptr;
}

// libcurl may call this several times for one reply, so each piece is appended. Returning less
// than it was given would make the transfer fail as a write error.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

// A result other than 0 makes libcurl stop the transfer, which Perform() then reports as status 0
// with an error. Without a flag the transfer runs on.
int Progress(void* abort, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* flag = static_cast<const std::atomic<bool>*>(abort);
  return flag != nullptr && flag->load() ? 1 : 0;
}

}  // namespace

std::unique_ptr<HttpClient> HttpClient::Load(const std::string& library, HttpTimeouts timeouts, std::string& error) {
  // RTLD_NOW resolves the library's symbols here, so an unusable library fails in Load() and not
  // in the middle of a request.
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    error = why != nullptr ? why : library + " could not be loaded";
    return nullptr;
  }
  auto api = std::make_unique<Api>();
  std::string missing;
  const bool bound = Bind(handle, "curl_global_init", api->global_init, missing) &&
                     Bind(handle, "curl_easy_init", api->easy_init, missing) &&
                     Bind(handle, "curl_easy_setopt", api->easy_setopt, missing) &&
                     Bind(handle, "curl_easy_perform", api->easy_perform, missing) &&
                     Bind(handle, "curl_easy_getinfo", api->easy_getinfo, missing) &&
                     Bind(handle, "curl_easy_cleanup", api->easy_cleanup, missing) &&
                     Bind(handle, "curl_easy_strerror", api->easy_strerror, missing) &&
                     Bind(handle, "curl_slist_append", api->slist_append, missing) &&
                     Bind(handle, "curl_slist_free_all", api->slist_free_all, missing);
  if (!bound) {
    error = library + ": " + missing;
    return nullptr;
  }
  // Once per process, before any handle (the global set-up is not safe to run
  // twice at once in every build of the library).
  static std::once_flag once;
  // Kept beside the flag so that a later Load(), which skips the set-up, still sees how the first
  // one went.
  static CURLcode init = CURLE_OK;
  std::call_once(once, [&] { init = api->global_init(CURL_GLOBAL_DEFAULT); });
  if (init != CURLE_OK) {
    error = std::string("libcurl did not start: ") + api->easy_strerror(init);
    return nullptr;
  }
  CURL* curl = api->easy_init();
  if (curl == nullptr) {
    error = "libcurl gave no handle";
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<HttpClient>(new HttpClient(std::move(api), curl, timeouts));
}

HttpClient::HttpClient(std::unique_ptr<Api> api, void* handle, HttpTimeouts timeouts)
    : api_(std::move(api)), curl_(handle), timeouts_(timeouts) {}

// The body runs before the members are destroyed, so the function table is still there for this
// call.
HttpClient::~HttpClient() { api_->easy_cleanup(static_cast<CURL*>(curl_)); }

HttpReply HttpClient::Post(const std::string& url, const std::string& json) { return Perform(url, &json); }

// The null pointer is what selects GET; an empty string passed to Post() still goes out as a POST
// with no body.
HttpReply HttpClient::Get(const std::string& url) { return Perform(url, nullptr); }

// Any HTTP answer, a 404 or 500 included, comes back with its status and body; status 0 means the
// transfer itself failed and error says why. Options stay on the handle from one request to the
// next, so whatever differs between GET and POST is set on both paths.
HttpReply HttpClient::Perform(const std::string& url, const std::string* json) {
  CURL* curl = static_cast<CURL*>(curl_);
  const Api& api = *api_;
  HttpReply reply;
  curl_slist* headers = api.slist_append(nullptr, "Content-Type: application/json");
  api.easy_setopt(curl, CURLOPT_URL, url.c_str());
  // A worker thread: no signals for name lookups' timeouts.
  api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // easy_setopt is variadic, so no argument is converted to the type libcurl reads: numeric
  // options need a real long, hence the casts and the L suffixes.
  api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts_.connect.count()));
  api.easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts_.whole.count()));
  api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // The sitting is on the lab's own network: a proxy set for the web at large
  // would only stand between the pupil and the teacher's computer.
  api.easy_setopt(curl, CURLOPT_NOPROXY, "*");
  api.easy_setopt(curl, CURLOPT_USERAGENT, "urok");
  api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
  api.easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  // Progress calls are off by default; without this line Progress() would not run and the abort
  // flag would go unseen.
  api.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  api.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
  api.easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(abort_));
  if (json != nullptr) {
    api.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps only the pointer to these bytes, so the caller's string has to live until
    // easy_perform returns.
    api.easy_setopt(curl, CURLOPT_POSTFIELDS, json->c_str());
    api.easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(json->size()));
  } else {
    api.easy_setopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    // Puts the handle back to GET after an earlier Post() left it set to POST.
    api.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  }
  const CURLcode code = api.easy_perform(curl);
  if (code == CURLE_OK) {
    long status = 0;
    api.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    reply.status = status;
  } else {
    reply.error = api.easy_strerror(code);
    // A transfer that broke off may have delivered part of a body; it is dropped so that nobody
    // parses half an answer.
    reply.body.clear();
  }
  // The list is not used after the transfer; the handle must not keep it.
  api.easy_setopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
  api.slist_free_all(headers);
  return reply;
}

}  // namespace urok::journal
