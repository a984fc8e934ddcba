// Reading "ipc" scheme requests: every check in its order with its text, and the answers.

#include "bridge/scheme_transport.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

using platform::SchemeRequest;
using platform::SchemeResponse;

// A POST that passes all the checks; the tests below spoil one part at a time. In the path %3A
// stands for ":" and %7C for "|", so it names the command "plugin:app|version".
SchemeRequest validRequest() {
  SchemeRequest request;
  request.method = "POST";
  request.path = "/plugin%3Aapp%7Cversion";
  request.headers = {{"Content-Type", "application/json"},
                     {"Native-Invoke-Key", "key"},
                     {"Origin", "https://app.example"},
                     {"Native-Callback", "12"},
                     {"Native-Error", "13"}};
  request.body = {'{', '}'};
  return request;
}

// Returns the first header with exactly this spelling. The "<absent>" marker keeps a missing
// header apart from one with an empty value when a comparison fails.
std::string header(const SchemeResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return "<absent>";
}

std::string bodyText(const SchemeResponse& response) {
  return {response.body.begin(), response.body.end()};
}

// Removes the headers with exactly this name, then appends the new value, so nullopt means "leave
// it out". The request is taken by value and the caller's copy stays as it was. The name must be
// spelled as in validRequest, or the old header stays beside the new one.
SchemeRequest with(SchemeRequest request, std::string name, std::optional<std::string> value) {
  std::erase_if(request.headers, [&](auto& h) { return h.first == name; });
  if (value) request.headers.emplace_back(name, *value);
  return request;
}

TEST(SchemeTransport, ReadsAValidCall) {
  auto call = parseSchemeRequest(validRequest());
  ASSERT_TRUE(call);
  EXPECT_EQ(call->command, "plugin:app|version");
  EXPECT_EQ(call->callback, 12u);
  EXPECT_EQ(call->error, 13u);
  EXPECT_EQ(call->invokeKey, "key");
  // The origin was sent without a trailing slash; the call carries it as a full URL, with the root
  // path added.
  EXPECT_EQ(call->url, "https://app.example/");
  EXPECT_EQ(std::get<PageJson>(call->payload), PageJson::object());
}

TEST(SchemeTransport, HeaderNamesMatchInAnyCaseAndALaterRepeatWins) {
  SchemeRequest request = validRequest();
  // Nine entries under six distinct names: the invoke key comes three times and the page header
  // twice, in differing case. The last value of each must win, so the stale keys come first.
  request.headers = {{"content-type", "application/json"},
                     {"NATIVE-INVOKE-KEY", "stale"},
                     {"origin", "https://app.example"},
                     {"native-callback", "12"},
                     {"x-PAGE", "0"},
                     {"Native-Error", "13"},
                     {"Native-Invoke-key", "stale too"},
                     {"native-invoke-key", "key"},
                     {"X-Page", "1"}};
  auto call = parseSchemeRequest(request);
  ASSERT_TRUE(call);
  EXPECT_EQ(call->invokeKey, "key");
  EXPECT_EQ(call->callback, 12u);
  EXPECT_EQ(call->headers.get("x-page"), "1");
  // A shortened name finds nothing: names must match in full, not by prefix.
  EXPECT_EQ(call->headers.get("X-Pag"), std::nullopt);
  EXPECT_EQ(call->headers.all().size(), 6u);
}

TEST(SchemeTransport, CommandNamesSurvivePercentEncoding) {
  SchemeRequest request = validRequest();
  // %20 decodes to a space, and only the name as a whole is decoded, so the second "|" stays in
  // it. %FF is not valid UTF-8 and becomes the replacement character U+FFFD, the bytes EF BF BD.
  request.path = "/plugin%3Aweird%20name%7Cdo%7Cmore%FF";
  auto call = parseSchemeRequest(request);
  ASSERT_TRUE(call);
  EXPECT_EQ(call->command, "plugin:weird name|do|more\xEF\xBF\xBD");
}

TEST(SchemeTransport, BodiesByContentType) {
  // Without a content type the body is passed on as raw bytes, not read as JSON; 255 shows that it
  // need not be text.
  SchemeRequest raw = with(validRequest(), "Content-Type", std::nullopt);
  raw.body = {1, 2, 255};
  auto call = parseSchemeRequest(raw);
  ASSERT_TRUE(call);
  EXPECT_EQ(std::get<Bytes>(call->payload), (Bytes{1, 2, 255}));

  // The media type matches in any case and with a charset parameter after it. An empty JSON body
  // counts as an empty object instead of a parse error.
  SchemeRequest empty = with(validRequest(), "Content-Type", "Application/JSON; charset=utf-8");
  empty.body.clear();
  call = parseSchemeRequest(empty);
  ASSERT_TRUE(call);
  EXPECT_EQ(std::get<PageJson>(call->payload), PageJson::object());
}

TEST(SchemeTransport, RefusesMalformedRequestsInOrder) {
  struct Case {
    SchemeRequest request;
    std::string text;
  };
  // Kept out of the table because its text comes from the JSON parser; below, only a part of that
  // text is compared.
  SchemeRequest badJson = validRequest();
  badJson.body = {'{', 'x'};
  // Both ways a header can fail are covered. A control character or a non-ASCII byte is refused as
  // not being a string, before the URL or number is looked at; readable text that is no URL or
  // number gets its own message. 4294967296 is 2^32, one more than a 32-bit id can hold.
  const std::vector<Case> cases = {
      {with(validRequest(), "Content-Type", "not a type"), "unknown content type"},
      {with(validRequest(), "Content-Type", "text/plain"),
       "content type text/plain is not implemented"},
      {with(validRequest(), "Native-Invoke-Key", std::nullopt), "missing Native-Invoke-Key header"},
      {with(validRequest(), "Native-Invoke-Key", "k\x01"),
       "Native invoke key header value must be a string"},
      {with(validRequest(), "Origin", std::nullopt), "missing Origin header"},
      {with(validRequest(), "Origin", "caf\xC3\xA9"), "Origin header value must be a string"},
      {with(validRequest(), "Origin", "not a url"), "Origin header is not a valid URL"},
      {with(validRequest(), "Native-Callback", std::nullopt), "missing Native-Callback header"},
      {with(validRequest(), "Native-Callback", "12a"),
       "Native callback header value must be a numeric string"},
      {with(validRequest(), "Native-Callback", "4294967296"),
       "Native callback header value must be a numeric string"},
      {with(validRequest(), "Native-Error", "-1"),
       "Native error header value must be a numeric string"},
      {with(validRequest(), "Native-Error", std::nullopt), "missing Native-Error header"},
      // The key is checked before the callbacks, whatever their state.
      {with(with(validRequest(), "Native-Invoke-Key", std::nullopt), "Native-Error", "x"),
       "missing Native-Invoke-Key header"},
  };
  for (const Case& c : cases) {
    auto call = parseSchemeRequest(c.request);
    ASSERT_FALSE(call) << c.text;
    EXPECT_EQ(call.error().status, 500);
    EXPECT_EQ(call.error().contentType, "text/plain");
    EXPECT_EQ(bodyText(call.error()), c.text);
    // Refusals carry the CORS header too; without it the browser would keep a cross-origin page
    // from reading the error text.
    EXPECT_EQ(header(call.error(), "Access-Control-Allow-Origin"), "*");
  }
  auto parseFailure = parseSchemeRequest(badJson);
  ASSERT_FALSE(parseFailure);
  EXPECT_NE(bodyText(parseFailure.error()).find("parse error"), std::string::npos);
  // A number no double holds is the page's error too, not an exception out of the handler.
  SchemeRequest hugeNumber = validRequest();
  // The largest double is about 1.8e308, so 1e999 is well-formed JSON that still cannot be stored.
  const std::string huge = R"({"n":1e999})";
  hugeNumber.body.assign(huge.begin(), huge.end());
  auto overflow = parseSchemeRequest(hugeNumber);
  ASSERT_FALSE(overflow);
  EXPECT_EQ(overflow.error().status, 500);
  EXPECT_NE(bodyText(overflow.error()).find("number overflow"), std::string::npos);
}

TEST(SchemeTransport, AReaderKeepsOnlyValidOriginsAndEachCallGetsItsOwn) {
  // One reader across calls, as the bridge has it: a kept origin must never answer for a
  // different header, and a refused one must not be kept.
  struct Step {
    std::string origin;
    std::string expected;  // the call's URL, or the refusal text
    bool valid;
  };
  // The order matters. The second step repeats a good origin, the later ones switch between good
  // and bad, and the sixth returns to the first origin after others came between. The last step
  // repeats a refused origin, which must be refused again.
  const Step steps[] = {
      {"https://app.example", "https://app.example/", true},
      {"https://app.example", "https://app.example/", true},
      {"not a url", "Origin header is not a valid URL", false},
      {"https://other.example:8443", "https://other.example:8443/", true},
      {"caf\xC3\xA9", "Origin header value must be a string", false},
      {"https://app.example", "https://app.example/", true},
      {"not a url", "Origin header is not a valid URL", false},
  };
  OriginReader origins;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.origin);
    auto call = parseSchemeRequest(with(validRequest(), "Origin", step.origin), origins);
    // This has to stop the test on a mismatch: the next line reads either the call or the error,
    // and reading the one that is not there is undefined.
    ASSERT_EQ(call.has_value(), step.valid);
    EXPECT_EQ(step.valid ? call->url : bodyText(call.error()), step.expected);
  }
}

TEST(SchemeTransport, PreflightAndOtherMethods) {
  SchemeRequest options = validRequest();
  options.method = "OPTIONS";
  // A preflight is no call to run, so its finished answer comes back through the error side of the
  // result, although its status is 200.
  auto preflight = parseSchemeRequest(options);
  ASSERT_FALSE(preflight);
  EXPECT_EQ(preflight.error().status, 200);
  EXPECT_TRUE(preflight.error().body.empty());
  EXPECT_EQ(header(preflight.error(), "Access-Control-Allow-Headers"), "*");
  EXPECT_EQ(header(preflight.error(), "Access-Control-Expose-Headers"), "Native-Response");

  SchemeRequest get = validRequest();
  get.method = "GET";
  auto refused = parseSchemeRequest(get);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().status, 405);
  EXPECT_EQ(refused.error().contentType, "text/plain");
  EXPECT_EQ(bodyText(refused.error()), "only POST and OPTIONS are allowed");
  EXPECT_EQ(header(refused.error(), "Access-Control-Allow-Origin"), "*");
}

TEST(SchemeTransport, AnswersCarryTheResponseKindAndCorsHeaders) {
  struct Case {
    CommandResponse response;
    std::string contentType, nativeResponse, body;
  };
  // Errors are encoded as JSON, so boom arrives with its quotes, while raw bytes go out unchanged.
  const std::vector<Case> cases = {
      {CommandResponse::json({{"a", 1}}), "application/json", "ok", R"({"a":1})"},
      {CommandResponse::raw({'h', 'i'}), "application/octet-stream", "ok", "hi"},
      {CommandResponse::error("boom"), "application/json", "error", R"("boom")"},
  };
  for (const Case& c : cases) {
    SchemeResponse answer = schemeAnswer(c.response);
    // A failed command is still HTTP 200; the page tells success from failure by the
    // Native-Response header.
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, c.contentType);
    EXPECT_EQ(header(answer, "Native-Response"), c.nativeResponse);
    EXPECT_EQ(header(answer, "Access-Control-Allow-Origin"), "*");
    // Cross-origin scripts can read a custom response header only if it is exposed, so without
    // this the page could not see Native-Response.
    EXPECT_EQ(header(answer, "Access-Control-Expose-Headers"), "Native-Response");
    EXPECT_EQ(bodyText(answer), c.body);
  }
}

TEST(CommandName, ServiceAndCommandPieces) {
  struct Case {
    std::string_view name;
    bool service;
    std::string_view serviceName, command;
  };
  // The edges of the split: no "|" leaves the command empty, a third piece is dropped, and an
  // empty service name still counts as a service command. Without the "plugin:" prefix the whole
  // name is the command.
  for (const Case& c : std::vector<Case>{{"plugin:app|version", true, "app", "version"},
                                         {"plugin:app", true, "app", ""},
                                         {"plugin:a|b|c", true, "a", "b"},
                                         {"plugin:|x", true, "", "x"},
                                         {"my_command", false, "", "my_command"}}) {
    CommandName parsed = parseCommandName(c.name);
    EXPECT_EQ(parsed.isServiceCommand, c.service) << c.name;
    EXPECT_EQ(parsed.service, c.serviceName) << c.name;
    EXPECT_EQ(parsed.command, c.command) << c.name;
  }
}

}  // namespace
}  // namespace zora
