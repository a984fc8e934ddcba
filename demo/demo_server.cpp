// A small static web server on 127.0.0.1 for the demo and the end-to-end tests. It serves one
// folder, plus further folders under URL prefixes of their own (the update endpoint), records
// what pages report to "/report", and stops by itself after an optional time limit or on
// SIGINT/SIGTERM.
//
//   zora-demo-server --root DIR [--mount /PREFIX/=DIR]... [--port N] [--report-file FILE]
//                    [--stop-after SECONDS]
//
// With port 0 (the default) it takes a free port. Its first line on standard output is
// "listening on http://127.0.0.1:<port>/".

#include <glib-unix.h>
#include <libsoup/soup.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder served under a URL prefix that begins and ends with "/".
struct Mount {
  std::string prefix;
  fs::path folder;
};

struct Options {
  fs::path root;
  std::vector<Mount> mounts;
  unsigned port = 0;
  std::string reportFile;
  unsigned stopAfterSeconds = 0;
};

struct Server {
  fs::path root;
  std::vector<Mount> mounts;
  std::string reportFile;
};

const char* contentType(const fs::path& path) {
  const std::string ext = path.extension().string();
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".json") return "application/json";
  if (ext == ".png") return "image/png";
  if (ext == ".svg") return "image/svg+xml";
  return "application/octet-stream";
}

// Resolves a request path inside the root; refuses anything that would leave it.
bool resolve(const fs::path& root, std::string_view requestPath, fs::path& out) {
  fs::path relative = fs::path(std::string(requestPath)).relative_path().lexically_normal();
  if (relative.empty() || relative == ".") relative = "index.html";
  if (*relative.begin() == "..") return false;
  out = root / relative;
  if (fs::is_directory(out)) out /= "index.html";
  return fs::is_regular_file(out);
}

// The file a request path names: under the first mount whose prefix it starts with, else under
// the root.
bool resolveRequest(const Server& server, std::string_view requestPath, fs::path& out) {
  for (const Mount& mount : server.mounts) {
    if (requestPath.starts_with(mount.prefix)) {
      return resolve(mount.folder, requestPath.substr(mount.prefix.size()), out);
    }
  }
  return resolve(server.root, requestPath, out);
}

// "/PREFIX/=DIR", with the prefix between two slashes and a folder that exists.
std::optional<Mount> parseMount(std::string_view text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  Mount mount{std::string(text.substr(0, equals)),
              fs::absolute(fs::path(std::string(text.substr(equals + 1))))};
  const bool valid = mount.prefix.size() >= 2 && mount.prefix.front() == '/' &&
                     mount.prefix.back() == '/' && fs::is_directory(mount.folder);
  return valid ? std::optional(std::move(mount)) : std::nullopt;
}

void appendReport(const Server& server, std::string_view report) {
  std::printf("report %.*s\n", static_cast<int>(report.size()), report.data());
  std::fflush(stdout);
  if (server.reportFile.empty()) return;
  std::ofstream(server.reportFile, std::ios::app) << report << '\n';
}

void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer data) {
  auto* server = static_cast<Server*>(data);
  soup_message_headers_append(soup_server_message_get_response_headers(msg), "Cache-Control",
                              "no-store");
  if (std::string_view(path) == "/report") {
    GUri* uri = soup_server_message_get_uri(msg);
    const char* query = g_uri_get_query(uri);
    SoupMessageBody* body = soup_server_message_get_request_body(msg);
    std::string report = query ? query : "";
    if (body && body->length > 0) report.append(body->data, static_cast<std::size_t>(body->length));
    appendReport(*server, report);
    soup_server_message_set_status(msg, SOUP_STATUS_NO_CONTENT, nullptr);
    return;
  }
  fs::path file;
  if (!resolveRequest(*server, path, file)) {
    soup_server_message_set_status(msg, SOUP_STATUS_NOT_FOUND, nullptr);
    return;
  }
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(file.c_str(), &contents, &length, nullptr)) {
    soup_server_message_set_status(msg, SOUP_STATUS_INTERNAL_SERVER_ERROR, nullptr);
    return;
  }
  soup_server_message_set_response(msg, contentType(file), SOUP_MEMORY_TAKE, contents, length);
  soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
}

bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string_view name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--root") {
      options.root = value;
    } else if (name == "--mount") {
      std::optional<Mount> mount = parseMount(value);
      if (!mount) {
        std::fprintf(stderr, "--mount wants /PREFIX/=DIR naming an existing folder, not %s\n",
                     value);
        return false;
      }
      options.mounts.push_back(std::move(*mount));
    } else if (name == "--port") {
      options.port = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
    } else if (name == "--report-file") {
      options.reportFile = value;
    } else if (name == "--stop-after") {
      options.stopAfterSeconds = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && !options.root.empty();
}

gboolean quit(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s --root DIR [--mount /PREFIX/=DIR]... [--port N] [--report-file FILE] "
                 "[--stop-after SECONDS]\n",
                 argv[0]);
    return 2;
  }
  Server server{fs::absolute(options.root), options.mounts, options.reportFile};
  SoupServer* soup = soup_server_new(nullptr, nullptr);
  soup_server_add_handler(soup, nullptr, handle, &server, nullptr);
  GError* error = nullptr;
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* address = g_inet_socket_address_new(loopback, static_cast<guint16>(options.port));
  g_object_unref(loopback);
  if (!soup_server_listen(soup, address, static_cast<SoupServerListenOptions>(0), &error)) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1:%u: %s\n", options.port, error->message);
    return 1;
  }
  g_object_unref(address);
  GSList* uris = soup_server_get_uris(soup);
  std::printf("listening on http://127.0.0.1:%d/\n",
              g_uri_get_port(static_cast<GUri*>(uris->data)));
  std::fflush(stdout);
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_unix_signal_add(SIGINT, quit, loop);
  g_unix_signal_add(SIGTERM, quit, loop);
  if (options.stopAfterSeconds > 0) g_timeout_add_seconds(options.stopAfterSeconds, quit, loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  g_object_unref(soup);
  return 0;
}
