/*
 * Runs an HTTP client against a server inside the test process and checks what each request ends
 * with: a body, an error or a refusal. A request is started with get, moves on only while the test
 * calls poll, and is read through its id until cancel releases it. Most tests share a fixture that
 * owns one server and one client and polls with a time limit; the budget test builds its own
 * client because it needs a small total. Failures are told apart by the text of the result's
 * error, so that wording is part of what is checked.
 */
#include "platform/http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/LocalHttpServer.h"
#include "platform/log.h"

namespace hunter {
namespace {

// The local test server with the replies these tests need.
class TestServer : public testing::LocalHttpServer {
 public:
  // Must stay a multiple of 1000, the chunk size of /stream. Otherwise that reply would be longer
  // than this and miss the tests' exact limit.
  static constexpr size_t kBigSize = 100000;
  // Holds every byte value twice, 512 bytes in all. The zero bytes would expose code that treats
  // the body as a C string, and the values above 127 code that mixes up signed and unsigned.
  static std::string binaryBody() {
    std::string bytes;
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    }
    return bytes;
  }

  TestServer() {
    serve("/text", "hello hunter", "200 OK", "Content-Type: text/plain\r\n");
    serve("/bytes", binaryBody(), "200 OK", "Content-Type: application/octet-stream\r\n");
    serve("/big", std::string(kBigSize, 'b'));
    // Chunked, so the size is not known up front and only the running count can stop it.
    route("/stream", [](const Reply& r) {
      // A failed send ends the handler at once, here and in the loop. This matters when the client
      // aborts the transfer halfway because of its size limit.
      if (!r.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n")) return;
      char header[16];
      for (size_t sent = 0; sent < kBigSize; sent += 1000) {
        // A chunk starts with its length in hexadecimal, so 1000 is sent as 3e8. With the line end
        // and the closing zero that takes 6 of the 16 bytes.
        std::snprintf(header, sizeof header, "%x\r\n", 1000);
        if (!r.send(header + std::string(1000, 's') + "\r\n")) return;
      }
      // A chunk of length zero marks the end of the body. Without it the client could not tell a
      // complete reply from one that broke off.
      r.send("0\r\n\r\n");
    });
    // Answers after five seconds, or not at all when the server stops first.
    route("/slow", [](const Reply& r) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      // Waits in short steps so that a stopping server is noticed within about 10 ms and a test
      // need not sit out the full five seconds.
      while (!r.stopping() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      r.whole("200 OK", "late");
    });
    serve("/redirect", "", "302 Found", "Location: /text\r\n");
    // An endless chain of redirects, as far as any client follows one.
    for (int step = 0; step < 20; ++step)
      serve("/loop/" + std::to_string(step), "", "302 Found", "Location: /loop/" + std::to_string(step + 1) + "\r\n");
    serve("/to-ftp", "", "302 Found", "Location: ftp://" + url("/x").substr(7) + "\r\n");
    serve("/to-file", "", "302 Found", "Location: file:///etc/passwd\r\n");
  }
};

// Each test gets a fresh server and client, so ids, slots and counts start anew and no test
// depends on another.
class HttpTest : public ::testing::Test {
 protected:
  // Polls as a frame loop would until the request is done, giving up after about ten seconds
  // so a fault cannot hang the suite.
  const HttpResult* waitFor(HttpRequestId id) {
    // Done is checked again after the poll so that the frame which finishes the request does not
    // sleep. 2000 frames of 5 ms make up the ten seconds.
    for (int frame = 0; frame < 2000 && !client_.isDone(id); ++frame) {
      client_.poll();
      if (!client_.isDone(id)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // After giving up this is a result that is not done, and for an unknown id it is null. Callers
    // therefore check both before reading it.
    return client_.result(id);
  }
  // Waits for one id after the other, but poll takes no id, so requests later in the list can
  // finish during the wait for an earlier one.
  void waitForAll(const std::vector<HttpRequestId>& ids) {
    for (HttpRequestId id : ids) waitFor(id);
  }

  // Declared before the client so that it is destroyed after it: the client goes first, while the
  // server is still there.
  TestServer server_;
  HttpClient client_;
};

TEST_F(HttpTest, FetchesTextAndBinaryBytes) {
  const HttpRequestId text = client_.get(server_.url("/text"));
  const HttpRequestId bytes = client_.get(server_.url("/bytes"));
  EXPECT_FALSE(client_.isDone(text)) << "nothing happens before the first poll";
  // Counts requests that are not finished yet. It is back to 0 at the end of the test although
  // both results can still be read, so it says nothing about results held.
  EXPECT_EQ(client_.activeCount(), 2u);
  waitForAll({text, bytes});

  const HttpResult* textResult = client_.result(text);
  ASSERT_TRUE(textResult && textResult->done);
  EXPECT_TRUE(textResult->ok) << textResult->error;
  EXPECT_EQ(textResult->status, 200);
  EXPECT_EQ(textResult->text(), "hello hunter");
  EXPECT_TRUE(textResult->error.empty());

  const HttpResult* bytesResult = client_.result(bytes);
  ASSERT_TRUE(bytesResult && bytesResult->done);
  EXPECT_TRUE(bytesResult->ok) << bytesResult->error;
  ASSERT_EQ(bytesResult->bytes().size(), 512u);
  EXPECT_EQ(bytesResult->body, TestServer::binaryBody());
  EXPECT_EQ(bytesResult->bytes()[0], 0);
  // Holds only if bytes() gives unsigned values; a signed char would read -1 here.
  EXPECT_EQ(bytesResult->bytes()[255], 255);
  EXPECT_EQ(client_.activeCount(), 0u);
}

// The exchange itself worked, so the status and the server's text are kept for the caller, and ok
// alone marks the failure. Requests cut off by a limit are different: they end with an empty body.
TEST_F(HttpTest, NotFoundIsDoneButNotOk) {
  const HttpResult* result = waitFor(client_.get(server_.url("/missing")));
  ASSERT_TRUE(result && result->done);
  EXPECT_FALSE(result->ok);
  EXPECT_EQ(result->status, 404);
  EXPECT_EQ(result->error, "HTTP 404");
  EXPECT_EQ(result->text(), "no such file");
}

TEST_F(HttpTest, SlowServerTimesOut) {
  HttpOptions options;
  // Far below the five seconds the server takes, so the limit must be what ends the request. The
  // message has to name the total limit, which tells it apart from the one for connecting.
  options.totalTimeoutSeconds = 0.3;
  const HttpResult* result = waitFor(client_.get(server_.url("/slow"), options));
  ASSERT_TRUE(result && result->done);
  EXPECT_FALSE(result->ok);
  EXPECT_NE(result->error.find("timed out"), std::string::npos) << result->error;
  EXPECT_NE(result->error.find("0.3 s in total"), std::string::npos) << result->error;
  EXPECT_TRUE(result->body.empty());
}

TEST_F(HttpTest, BodyOverTheLimitIsAborted) {
  HttpOptions small;
  small.maxBodyBytes = 1000;
  HttpOptions exact;
  // Exactly the size of the reply, so a check that refused a body equal to its limit would fail
  // here.
  exact.maxBodyBytes = TestServer::kBigSize;
  // /big announces its size, /stream does not: both ways of stopping must work.
  const HttpRequestId announced = client_.get(server_.url("/big"), small);
  const HttpRequestId streamed = client_.get(server_.url("/stream"), small);
  const HttpRequestId fits = client_.get(server_.url("/big"), exact);
  const HttpRequestId streamFits = client_.get(server_.url("/stream"), exact);
  waitForAll({announced, streamed, fits, streamFits});

  for (HttpRequestId id : {announced, streamed}) {
    const HttpResult* result = client_.result(id);
    ASSERT_TRUE(result && result->done);
    EXPECT_FALSE(result->ok);
    EXPECT_NE(result->error.find("limit of 1000 bytes"), std::string::npos) << result->error;
    EXPECT_TRUE(result->body.empty()) << "a partial body must not look like a download";
  }
  for (HttpRequestId id : {fits, streamFits}) {
    const HttpResult* result = client_.result(id);
    ASSERT_TRUE(result && result->done);
    EXPECT_TRUE(result->ok) << "a body exactly at the limit is allowed: " << result->error;
    EXPECT_EQ(result->body.size(), TestServer::kBigSize);
  }
}

TEST_F(HttpTest, RefusedConnectionIsAnError) {
  // A socket that is bound but not listening: connecting to it is refused, and holding it keeps
  // anyone else from taking the port during the test.
  const int holder = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(holder, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port in address is 0, which lets the system pick a free one. getsockname then writes the
  // chosen port back into address, where the URL is built from it.
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/text";

  const HttpResult* result = waitFor(client_.get(url));
  // Closed only once the request has ended, so the port stays taken during the attempt, and before
  // the fatal check, so a failure does not leak the socket.
  close(holder);
  ASSERT_TRUE(result && result->done);
  EXPECT_FALSE(result->ok);
  // No reply ever arrived, so there is no HTTP status to report.
  EXPECT_EQ(result->status, 0);
  EXPECT_NE(result->error.find("could not connect"), std::string::npos) << result->error;
}

TEST_F(HttpTest, OnlyHttpAndHttpsAreFetched) {
  LogCapture log;
  // Besides other schemes the list has an address without any scheme and an empty string: the
  // scheme must be stated and is not assumed to be http.
  for (const std::string url : {"ftp://127.0.0.1/file", "file:///etc/passwd", "gopher://127.0.0.1/", "dict://x/",
                                "javascript:alert(1)", "127.0.0.1/text", ""}) {
    SCOPED_TRACE("url: " + url);
    const HttpRequestId id = client_.get(url);
    // Refused at once, without waiting for a poll.
    const HttpResult* result = client_.result(id);
    ASSERT_TRUE(result && result->done);
    EXPECT_FALSE(result->ok);
    EXPECT_NE(result->error.find("only http and https"), std::string::npos) << result->error;
  }
  // One log line for each of the seven URLs. None became active, so a refused request needs no
  // polling.
  EXPECT_EQ(log.count("only http and https"), 7);
  EXPECT_EQ(client_.activeCount(), 0u);
}

TEST_F(HttpTest, RedirectsAreFollowedAFewTimesAndOnlyToHttp) {
  const HttpRequestId followed = client_.get(server_.url("/redirect"));
  const HttpRequestId loop = client_.get(server_.url("/loop/0"));
  const HttpRequestId toFtp = client_.get(server_.url("/to-ftp"));
  const HttpRequestId toFile = client_.get(server_.url("/to-file"));
  waitForAll({followed, loop, toFtp, toFile});

  const HttpResult* result = client_.result(followed);
  ASSERT_TRUE(result && result->done);
  EXPECT_TRUE(result->ok) << result->error;
  EXPECT_EQ(result->text(), "hello hunter");

  result = client_.result(loop);
  ASSERT_TRUE(result && result->done);
  EXPECT_FALSE(result->ok);
  // The chain has 20 steps, so only the client's own limit of five can be what stops it.
  EXPECT_NE(result->error.find("more than 5 redirects"), std::string::npos) << result->error;

  for (HttpRequestId id : {toFtp, toFile}) {
    result = client_.result(id);
    ASSERT_TRUE(result && result->done);
    EXPECT_FALSE(result->ok);
    // The target of a redirect is held to the same scheme rule as a URL passed to get. Checking
    // only the first URL would let a server send the client to a local file.
    EXPECT_NE(result->error.find("only http and https"), std::string::npos) << result->error;
    EXPECT_TRUE(result->body.empty());
  }
}

TEST_F(HttpTest, StaleAndCancelledIdsAreHarmless) {
  EXPECT_EQ(client_.result(HttpRequestId{}), nullptr);
  EXPECT_FALSE(client_.isDone(HttpRequestId{}));
  // An id that this client never handed out. Looking it up gives null and cancelling it does
  // nothing.
  EXPECT_EQ(client_.result(HttpRequestId{42, 7}), nullptr);
  client_.cancel(HttpRequestId{42, 7});

  // Cancel a transfer in flight: it stops and its id goes stale.
  const HttpRequestId slow = client_.get(server_.url("/slow"));
  // get alone sends nothing, so this poll is needed for the cancel below to meet a running
  // transfer.
  client_.poll();
  // A running request already has a result, so a non-null pointer does not mean that it is done.
  ASSERT_NE(client_.result(slow), nullptr);
  client_.cancel(slow);
  EXPECT_EQ(client_.result(slow), nullptr);
  EXPECT_FALSE(client_.isDone(slow));
  EXPECT_EQ(client_.activeCount(), 0u);
  client_.cancel(slow);  // twice is fine

  // The freed slot is reused under a new id; the old id must not see the new request.
  const HttpRequestId next = client_.get(server_.url("/text"));
  // The slot number repeats while the id as a whole differs. Code that kept only the index would
  // take the new request for the cancelled one.
  EXPECT_EQ(next.index, slow.index);
  EXPECT_NE(next, slow);
  EXPECT_EQ(client_.result(slow), nullptr);
  const HttpResult* result = waitFor(next);
  ASSERT_TRUE(result && result->done);
  EXPECT_EQ(result->text(), "hello hunter");

  // Releasing a finished result works the same way.
  client_.cancel(next);
  EXPECT_EQ(client_.result(next), nullptr);
}

// A missing time limit throws, whereas a bad URL gives a failed result. Zero and negative values
// are both refused, for the total as well as for connecting.
TEST_F(HttpTest, RequestWithoutATimeLimitIsRefusedLoudly) {
  HttpOptions noLimit;
  noLimit.totalTimeoutSeconds = 0;
  EXPECT_THROW(client_.get(server_.url("/text"), noLimit), std::invalid_argument);
  HttpOptions noConnectLimit;
  noConnectLimit.connectTimeoutSeconds = -1;
  EXPECT_THROW(client_.get(server_.url("/text"), noConnectLimit), std::invalid_argument);
}

TEST(HttpBudget, BodiesHeldAtOnceShareOneBudgetAndReleasingFreesIt) {
  TestServer server;
  // Room for two of the 100 kB replies, not three.
  HttpClient client(2 * TestServer::kBigSize + TestServer::kBigSize / 2);
  // Polls a client of its own, so the fixture's wait cannot be used. It returns quietly after 2000
  // rounds, and the checks on done afterwards catch a request that never finished.
  const auto waitAll = [&](const std::vector<HttpRequestId>& ids) {
    for (int frame = 0; frame < 2000; ++frame) {
      bool all = true;
      for (HttpRequestId id : ids) all = all && client.isDone(id);
      if (all) return;
      client.poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  std::vector<HttpRequestId> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(client.get(server.url("/big")));
  waitAll(ids);
  int ok = 0;
  HttpRequestId refused{};
  // Which of the three is refused depends on how the transfers overlap, so the test counts
  // successes and does not expect a certain id to fail. Two bodies take 200000 of the 250000
  // bytes, and a third would need 300000.
  for (HttpRequestId id : ids) {
    const HttpResult* r = client.result(id);
    ASSERT_TRUE(r && r->done);
    if (r->ok) {
      ++ok;
      EXPECT_EQ(r->body.size(), TestServer::kBigSize);
    } else {
      refused = id;
      EXPECT_NE(r->error.find("all downloads together"), std::string::npos) << r->error;
      EXPECT_TRUE(r->body.empty());
    }
  }
  EXPECT_EQ(ok, 2) << "each reply fits its own limit; the third does not fit beside the other two";
  ASSERT_TRUE(refused.valid());

  // Releasing results frees their share: the same download now fits.
  for (HttpRequestId id : ids) client.cancel(id);
  // Works only if cancel gave the bytes back: with two bodies still counted, this one would again
  // exceed the total.
  const HttpRequestId again = client.get(server.url("/big"));
  waitAll({again});
  const HttpResult* r = client.result(again);
  ASSERT_TRUE(r && r->done);
  EXPECT_TRUE(r->ok) << r->error;
}

}  // namespace
}  // namespace hunter
