#include "support/http_client.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "tests/unit/fakes/local_http_server.h"
#include "tests/unit/support/http_test_support.h"

namespace zora::http {
namespace {

using namespace std::chrono_literals;
using testing::Fetched;
using testing::LocalHttpServer;
using testing::Response;

class HttpClient : public ::testing::Test {
 protected:
  Request requestFor(std::string_view path) const {
    return {.url = server_.url(path), .userAgent = "zora-test/1.0", .timeout = 10s};
  }

  testing::ProxyEnvironment environment_;
  LocalHttpServer server_;
};

TEST_F(HttpClient, HandsOverTheHeadOnceThenTheBodyInOrder) {
  server_.route("/pieces", Response{.headers = {{"X-Kind", "pieces"}},
                                    .pieces = {"alpha", "beta", "gamma"},
                                    .pause = 20ms});
  const Fetched fetched = testing::fetch(requestFor("/pieces"));
  ASSERT_TRUE(fetched.result) << fetched.result.error().detail;
  EXPECT_EQ(fetched.headCalls, 1);
  EXPECT_FALSE(fetched.chunkBeforeHead);
  EXPECT_EQ(fetched.head.status, 200);
  EXPECT_EQ(fetched.head.header("x-kind"), "pieces");
  EXPECT_EQ(fetched.head.header("content-length"), "14");
  EXPECT_EQ(fetched.head.header("X-Missing"), std::nullopt);
  EXPECT_EQ(fetched.body(), "alphabetagamma");
}

TEST_F(HttpClient, HandsOverChunksAsTheyArriveNotWhenTheBodyEnds) {
  // The server holds back the rest of the body: a client that buffered would hand over nothing.
  server_.route("/held", Response{.pieces = {"first", "rest"}, .stallAfter = 5});
  Request request = requestFor("/held");
  request.timeout = 300ms;
  const Fetched fetched = testing::fetch(request);
  ASSERT_FALSE(fetched.result);
  EXPECT_EQ(fetched.result.error().kind, Error::Kind::Body);
  EXPECT_EQ(fetched.result.error().message, "error decoding response body");
  EXPECT_EQ(fetched.body(), "first");
}

TEST_F(HttpClient, CallsTheHeadHandlerOnceForAnEmptyBody) {
  const struct {
    const char* name;
    Response response;
  } cases[] = {
      {"no content", Response{.status = 204, .framing = Response::Framing::Close}},
      {"zero length", Response{.status = 200}},
      {"empty chunked", Response{.status = 200, .framing = Response::Framing::Chunked}},
      {"not found", Response{.status = 404}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    server_.route("/empty", testCase.response);
    const Fetched fetched = testing::fetch(requestFor("/empty"));
    ASSERT_TRUE(fetched.result) << fetched.result.error().detail;
    EXPECT_EQ(fetched.headCalls, 1);
    EXPECT_EQ(fetched.head.status, testCase.response.status);
    EXPECT_TRUE(fetched.chunks.empty());
  }
}

TEST_F(HttpClient, EndsSuccessfullyWithoutReadingTheBodyWhenTheHeadHandlerDeclines) {
  // The body never comes: reading it would end in the timeout's error.
  server_.route("/declined", Response{.pieces = {"never read"}, .stallAfter = 0});
  const Fetched fetched = testing::fetch(requestFor("/declined"), false);
  ASSERT_TRUE(fetched.result) << fetched.result.error().detail;
  EXPECT_EQ(fetched.headCalls, 1);
  EXPECT_TRUE(fetched.chunks.empty());
}

TEST_F(HttpClient, InterimHeadsAreNotTheResponse) {
  server_.route("/interim",
                Response{.headers = {{"X-Final", "yes"}},
                         .interim = {{103, {{"Link", "</style.css>; rel=preload"}}}, {100, {}}},
                         .pieces = {"done"}});
  const Fetched fetched = testing::fetch(requestFor("/interim"));
  ASSERT_TRUE(fetched.result) << fetched.result.error().detail;
  EXPECT_EQ(fetched.headCalls, 1);
  EXPECT_EQ(fetched.head.status, 200);
  EXPECT_EQ(fetched.head.header("X-Final"), "yes");
  EXPECT_EQ(fetched.head.header("Link"), std::nullopt);
  EXPECT_EQ(fetched.body(), "done");
}

TEST_F(HttpClient, SendsEveryHeaderInOrderAndNothingUnasked) {
  server_.route("/headers", Response::text(200, "ok"));
  Request request = requestFor("/headers");
  request.headers = {{"X-Repeat", "1"}, {"X-Other", "two"}, {"X-Repeat", "3"}, {"X-Empty", ""}};
  ASSERT_TRUE(testing::fetch(request).result);

  const auto received = server_.requests().at(0);
  EXPECT_EQ(received.method, "GET");
  EXPECT_EQ(received.target, "/headers");
  Headers ours;
  for (const auto& header : received.headers) {
    if (header.first.starts_with("X-")) ours.push_back(header);
  }
  EXPECT_EQ(ours, request.headers);
  // No compression asked for, no expectation, no connection management beyond HTTP/1.1's own.
  for (const char* absent : {"Accept-Encoding", "Expect", "TE", "Connection", "Cookie"}) {
    EXPECT_EQ(received.header(absent), std::nullopt) << absent;
  }
}

TEST_F(HttpClient, SendsTheDefaultAcceptAndUserAgentOnlyWhenTheHeadersHaveNone) {
  server_.route("/identity", Response::text(200, "ok"));
  using Values = std::vector<std::string>;
  const struct {
    const char* name;
    Headers headers;
    std::string userAgent;
    Values accept;
    Values userAgents;
  } cases[] = {
      {"defaults", {}, "zora-test/1.0", {"*/*"}, {"zora-test/1.0"}},
      {"own accept",
       {{"Accept", "application/json"}},
       "zora-test/1.0",
       {"application/json"},
       {"zora-test/1.0"}},
      {"own user agent in any case",
       {{"user-agent", "custom/2"}},
       "zora-test/1.0",
       {"*/*"},
       {"custom/2"}},
      {"no user agent at all", {}, "", {"*/*"}, {}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    Request request = requestFor("/identity");
    request.headers = testCase.headers;
    request.userAgent = testCase.userAgent;
    const std::size_t before = server_.requests().size();
    ASSERT_TRUE(testing::fetch(request).result);
    const auto received = server_.requests().at(before);
    EXPECT_EQ(received.values("Accept"), testCase.accept);
    EXPECT_EQ(received.values("User-Agent"), testCase.userAgents);
  }
}

TEST_F(HttpClient, HandsOverBodyBytesAsSentWithoutDecoding) {
  const std::string raw("\x1f\x8b not really gzip \x00\xff", 21);
  server_.route("/encoded", Response{.headers = {{"Content-Encoding", "gzip"}}, .pieces = {raw}});
  const Fetched fetched = testing::fetch(requestFor("/encoded"));
  ASSERT_TRUE(fetched.result) << fetched.result.error().detail;
  EXPECT_EQ(fetched.body(), raw);
}

class HttpRedirects : public HttpClient {
 protected:
  HttpRedirects() {
    // "/hop/<n>" sends the client on to "/hop/<n-1>"; "/hop/0" answers.
    server_.route("/hop/*", [](const testing::ReceivedRequest& request) {
      const int left = std::stoi(request.path().substr(5));
      if (left == 0) return Response::text(200, "arrived");
      Response next =
          Response::redirect(left % 2 == 0 ? 302 : 307, "/hop/" + std::to_string(left - 1));
      next.headers.emplace_back("X-Hop", std::to_string(left));
      return next;
    });
    server_.route("/loop", Response::redirect(301, "/loop"));
    server_.route("/elsewhere", Response::redirect(302, "file:///etc/passwd"));
  }
};

TEST_F(HttpRedirects, FollowsTenAndHandsOverOnlyTheFinalHead) {
  const Fetched fetched = testing::fetch(requestFor("/hop/10"));
  ASSERT_TRUE(fetched.result) << fetched.result.error().detail;
  EXPECT_EQ(fetched.headCalls, 1);
  EXPECT_EQ(fetched.head.status, 200);
  EXPECT_EQ(fetched.head.header("X-Hop"), std::nullopt);
  EXPECT_EQ(fetched.head.header("Content-Type"), "text/plain");
  EXPECT_EQ(fetched.body(), "arrived");
  EXPECT_EQ(server_.requests().size(), 11u);
}

TEST_F(HttpRedirects, RefusesAnEleventhALoopAndOtherSchemes) {
  for (const char* path : {"/hop/11", "/loop", "/elsewhere"}) {
    SCOPED_TRACE(path);
    const Request request = requestFor(path);
    const Fetched fetched = testing::fetch(request);
    ASSERT_FALSE(fetched.result);
    EXPECT_EQ(fetched.result.error().kind, Error::Kind::Request);
    EXPECT_EQ(fetched.result.error().message,
              "error sending request for url (" + request.url + ")");
    EXPECT_EQ(fetched.headCalls, 0);
  }
}

TEST_F(HttpClient, TellsFailuresBeforeTheHeadFromFailuresInTheBody) {
  const struct {
    const char* name;
    Response response;
    std::optional<Error::Kind> failure;
    std::string bodyBefore;
  } cases[] = {
      {"no head in time", Response{.pieces = {"late"}, .stallBeforeHead = true},
       Error::Kind::Request, ""},
      {"stalls mid-body", Response{.pieces = {"partial", "rest"}, .stallAfter = 7},
       Error::Kind::Body, "partial"},
      {"cut mid-body", Response{.pieces = {"partial", "rest"}, .cutAfter = 7}, Error::Kind::Body,
       "partial"},
      {"shorter than its length",
       Response{.headers = {{"Content-Length", "100"}}, .pieces = {"short"}}, Error::Kind::Body,
       "short"},
      {"cut chunked body",
       Response{
           .pieces = {"partial", "rest"}, .framing = Response::Framing::Chunked, .cutAfter = 7},
       Error::Kind::Body, "partial"},
      {"ends with the connection",
       Response{.pieces = {"all", " of it"}, .framing = Response::Framing::Close}, std::nullopt,
       "all of it"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    server_.route("/ending", testCase.response);
    Request request = requestFor("/ending");
    request.timeout = 300ms;
    const Fetched fetched = testing::fetch(request);
    EXPECT_EQ(fetched.body(), testCase.bodyBefore);
    if (!testCase.failure) {
      EXPECT_TRUE(fetched.result) << fetched.result.error().detail;
      continue;
    }
    ASSERT_FALSE(fetched.result);
    const Error& error = fetched.result.error();
    EXPECT_EQ(error.kind, *testCase.failure);
    EXPECT_EQ(error.message, error.kind == Error::Kind::Body
                                 ? "error decoding response body"
                                 : "error sending request for url (" + request.url + ")");
    EXPECT_FALSE(error.detail.empty());
    EXPECT_EQ(fetched.headCalls, error.kind == Error::Kind::Body ? 1 : 0);
  }
}

TEST_F(HttpClient, ARefusedConnectionIsARequestError) {
  std::string url;
  {
    const LocalHttpServer gone;
    url = gone.url("/nobody");
  }
  const Fetched fetched = testing::fetch({.url = url, .timeout = 10s});
  ASSERT_FALSE(fetched.result);
  EXPECT_EQ(fetched.result.error().kind, Error::Kind::Request);
  EXPECT_EQ(fetched.result.error().message, "error sending request for url (" + url + ")");
}

TEST_F(HttpClient, RefusesToBuildRequestsItCannotSendSafely) {
  const std::string url = server_.url("/never");
  const struct {
    const char* name;
    Request request;
  } cases[] = {
      {"another scheme", {.url = "file:///etc/passwd"}},
      {"not a URL", {.url = "no scheme at all"}},
      {"a proxy of another scheme", {.url = url, .proxy = "ftp://127.0.0.1:1"}},
      {"a proxy without a host", {.url = url, .proxy = "http://"}},
      {"a header name with a space", {.url = url, .headers = {{"Bad Name", "x"}}}},
      {"a header value with a line break",
       {.url = url, .headers = {{"X-Token", "secret\r\nX: y"}}}},
      {"a user agent with a line break", {.url = url, .userAgent = "agent\nX: y"}},
      {"missing extra roots", {.url = url, .extraRootsFile = "/nonexistent/roots.pem"}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const Fetched fetched = testing::fetch(testCase.request);
    ASSERT_FALSE(fetched.result);
    EXPECT_EQ(fetched.result.error().kind, Error::Kind::Builder);
    EXPECT_EQ(fetched.result.error().message, "builder error");
    EXPECT_EQ(fetched.result.error().detail.find("secret"), std::string::npos);
  }
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(HttpClient, AStopEndsTheExchangeWhileItWaits) {
  const struct {
    const char* name;
    Response response;
    Error::Kind kind;
  } cases[] = {
      {"waiting for the head", Response{.stallBeforeHead = true}, Error::Kind::Request},
      {"waiting for the body", Response{.pieces = {"some", "more"}, .stallAfter = 4},
       Error::Kind::Body},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    server_.route("/waits", testCase.response);
    const std::size_t before = server_.requests().size();
    std::stop_source stop;
    Request request = requestFor("/waits");
    request.stop = stop.get_token();
    // Set once the exchange waits where the case says: the request is in, or the body began.
    std::promise<void> waiting;
    std::once_flag once;
    const auto nowWaiting = [&] { std::call_once(once, [&] { waiting.set_value(); }); };
    std::thread watcher([&] {
      if (testCase.kind == Error::Kind::Request && server_.waitForRequests(before + 1, 10s)) {
        nowWaiting();
      }
    });
    auto fetching = std::async(std::launch::async, [&] {
      return get(
          request, [](const ResponseHead&) { return true; },
          [&](std::span<const std::uint8_t>) { nowWaiting(); });
    });
    const bool reached = waiting.get_future().wait_for(10s) == std::future_status::ready;
    stop.request_stop();
    watcher.join();
    ASSERT_TRUE(reached);
    // The request's own 10 s timeout bounds the test should the stop be ignored.
    const auto result = fetching.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, testCase.kind);
    EXPECT_EQ(result.error().detail, "the request was cancelled");
  }
}

TEST_F(HttpClient, AStopAlreadySetSendsNothing) {
  server_.route("/unsent", Response::text(200, "ok"));
  std::stop_source stop;
  stop.request_stop();
  Request request = requestFor("/unsent");
  request.stop = stop.get_token();
  const Fetched fetched = testing::fetch(request);
  ASSERT_FALSE(fetched.result);
  EXPECT_EQ(fetched.result.error().kind, Error::Kind::Request);
  EXPECT_EQ(fetched.headCalls, 0);
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(HttpClient, AnExceptionFromAHandlerReachesTheCaller) {
  server_.route("/throws", Response::text(200, "body"));
  const HeadHandler throwingHead = [](const ResponseHead&) -> bool {
    throw std::runtime_error("head handler failed");
  };
  const ChunkHandler throwingChunk = [](std::span<const std::uint8_t>) {
    throw std::runtime_error("chunk handler failed");
  };
  EXPECT_THROW(get(requestFor("/throws"), throwingHead, [](auto) {}), std::runtime_error);
  EXPECT_THROW(get(
                   requestFor("/throws"), [](auto&) { return true; }, throwingChunk),
               std::runtime_error);
}

}  // namespace
}  // namespace zora::http
