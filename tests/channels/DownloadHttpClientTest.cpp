#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/Feedback.h"
#include "channels/DownloadGate.h"
#include "channels/HttpClient.h"
#include "support/TestHttpServer.h"

namespace wylo {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Sets an environment variable of this process; an empty value removes it.
void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    if (*value != '\0') {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
#endif
}

// Collects the body of a GET.
struct Body {
    std::string text;
    HttpClient::BodySink Sink() {
        return [this](std::string_view chunk) {
            text += chunk;
            return true;
        };
    }
};

// Writes down every progress report as text.
class Recorder : public TransferObserver {
public:
    std::vector<std::string> events;
    std::vector<std::int64_t> counts;
    void TransferBegin(std::int64_t expected) override {
        events.push_back("begin " + std::to_string(expected));
    }
    void TransferWork(std::int64_t count) override {
        events.push_back("work");
        counts.push_back(count);
    }
    void TransferEnd() override { events.push_back("end"); }
};

std::string Header(const httplib::Headers& headers, const std::string& name) {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

class HttpClientTest : public ::testing::Test {
protected:
    test::TestHttpServer server_;
    HttpClient client_;
    Body body_;
};

// --- What every request carries ---------------------------------------------

TEST_F(HttpClientTest, EveryRequestCarriesTheFixedHeadersAndNamesItselfAsReferer) {
    server_.Serve("/a.xml", "a");
    server_.Serve("/b.jpg", "b");

    EXPECT_TRUE(client_.Head(server_.Url("/a.xml")).ok);
    EXPECT_TRUE(client_.Get(server_.Url("/b.jpg"), body_.Sink()));

    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::vector<std::string> paths = {"/a.xml", "/b.jpg"};
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(Header(requests[i].headers, "User-Agent"), "Wylo/1.04");
        EXPECT_EQ(Header(requests[i].headers, "Accept"), "text/html, */*");
        EXPECT_EQ(Header(requests[i].headers, "Referer"), server_.Url(paths[i]));
    }
    EXPECT_EQ(requests[0].method, "HEAD");
    EXPECT_EQ(requests[1].method, "GET");
}

TEST_F(HttpClientTest, CookieSetByOneReplyGoesBackOnTheNext) {
    server_.Route("/login", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "session=abc123; Path=/");
        res.set_content("welcome", "text/plain");
    });
    std::string cookie;
    server_.Route("/check", [&cookie](const httplib::Request& req, httplib::Response& res) {
        cookie = req.get_header_value("Cookie");
        res.set_content("ok", "text/plain");
    });

    ASSERT_TRUE(client_.Get(server_.Url("/login"), body_.Sink()));
    ASSERT_TRUE(client_.Head(server_.Url("/check")).ok);

    EXPECT_EQ(cookie, "session=abc123");
}

TEST_F(HttpClientTest, ProxyFromTheEnvironmentIsIgnored) {
    server_.Serve("/a.xml", "direct");
    // A proxy that does not exist: using it would fail the request.
    SetEnvironment("http_proxy", "http://127.0.0.1:1");
    SetEnvironment("HTTP_PROXY", "http://127.0.0.1:1");
    HttpClient client;
    const bool ok = client.Get(server_.Url("/a.xml"), body_.Sink());
    SetEnvironment("http_proxy", "");
    SetEnvironment("HTTP_PROXY", "");

    EXPECT_TRUE(ok) << client.LastError();
    EXPECT_EQ(body_.text, "direct");
}

// --- Replies that count as failures ---------------------------------------------

TEST_F(HttpClientTest, StatusOutsideTwoHundredsFailsWithAReadableReason) {
    server_.Route("/moved", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/elsewhere", 301);
    });
    server_.Route("/broken", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("error page", "text/html");
    });

    EXPECT_FALSE(client_.Head(server_.Url("/moved")).ok);
    EXPECT_THAT(client_.LastError(), HasSubstr("redirect"));
    EXPECT_FALSE(client_.Get(server_.Url("/moved"), body_.Sink()));
    EXPECT_FALSE(client_.Get(server_.Url("/broken"), body_.Sink()));
    EXPECT_THAT(client_.LastError(), HasSubstr("500"));
    EXPECT_FALSE(client_.Head(server_.Url("/nothing")).ok);
    EXPECT_THAT(client_.LastError(), HasSubstr("404"));

    EXPECT_EQ(body_.text, "");  // error pages are not passed on as content
    EXPECT_EQ(server_.Count("GET", "/elsewhere"), 0);
}

TEST_F(HttpClientTest, SpacesInTheUrlAreSentEncoded) {
    std::string target;
    server_.Route("/my photo.jpg", [&target](const httplib::Request& req, httplib::Response& res) {
        target = req.target;
        res.set_content("spaced", "image/jpeg");
    });

    EXPECT_TRUE(client_.Get(server_.Url("/my photo.jpg"), body_.Sink())) << client_.LastError();
    EXPECT_EQ(body_.text, "spaced");
    EXPECT_EQ(target, "/my%20photo.jpg");
}

TEST_F(HttpClientTest, CredentialsInTheUrlAreRefused) {
    server_.Serve("/a.xml", "a");
    const std::string url =
        "http://user:secret@127.0.0.1:" + std::to_string(server_.port()) + "/a.xml";

    EXPECT_FALSE(client_.Get(url, body_.Sink()));
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(HttpClientTest, HeadReportsLastModifiedOnlyWhenReadable) {
    server_.Serve("/dated", "x", 1700000000);
    server_.Serve("/undated", "x");

    EXPECT_EQ(client_.Head(server_.Url("/dated")).lastModified, std::time_t{1700000000});
    const auto undated = client_.Head(server_.Url("/undated"));
    EXPECT_TRUE(undated.ok);
    EXPECT_FALSE(undated.lastModified.has_value());
}

// --- Limits -----------------------------------------------------------------------

TEST(HttpClientLimitsTest, BodyOverTheLimitFailsWithOrWithoutAnnouncedLength) {
    test::TestHttpServer server;
    server.Serve("/announced", std::string(2000, 'x'));
    server.Route("/unannounced", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("image/jpeg", [](std::size_t, httplib::DataSink& sink) {
            const std::string chunk(500, 'x');
            for (int i = 0; i < 4; ++i) {
                sink.write(chunk.data(), chunk.size());
            }
            sink.done();
            return true;
        });
    });
    server.Serve("/small", std::string(1000, 'x'));
    HttpClient client({.maxBodyBytes = 1000});

    std::size_t received = 0;
    const auto sink = [&received](std::string_view chunk) {
        received += chunk.size();
        return true;
    };
    EXPECT_FALSE(client.Get(server.Url("/announced"), sink));
    EXPECT_THAT(client.LastError(), HasSubstr("larger"));
    EXPECT_FALSE(client.Get(server.Url("/unannounced"), sink));
    EXPECT_THAT(client.LastError(), HasSubstr("larger"));
    EXPECT_LE(received, 1000u);

    received = 0;
    EXPECT_TRUE(client.Get(server.Url("/small"), sink));
    EXPECT_EQ(received, 1000u);
    // A HEAD carries no body, whatever size it announces.
    EXPECT_TRUE(client.Head(server.Url("/announced")).ok);
}

TEST(HttpClientLimitsTest, SlowButSteadyBodyArrivesWhileAStalledOneTimesOut) {
    test::TestHttpServer server;
    // 8 pieces 250 ms apart: twice as long in all as the read timeout.
    server.Route("/steady", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("image/jpeg", [](std::size_t, httplib::DataSink& sink) {
            for (int i = 0; i < 8; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                sink.write("piece", 5);
            }
            sink.done();
            return true;
        });
    });
    test::GateOpener opener;
    server.Route("/stalled", [gate = opener.gate](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("image/jpeg",
                                         [gate](std::size_t, httplib::DataSink& sink) {
                                             sink.write("start", 5);
                                             gate->Wait(std::chrono::seconds(20));
                                             sink.write("late", 4);
                                             sink.done();
                                             return true;
                                         });
    });
    HttpClient client({.readTimeout = std::chrono::milliseconds(1000)});

    std::string body;
    const auto sink = [&body](std::string_view chunk) {
        body += chunk;
        return true;
    };
    EXPECT_TRUE(client.Get(server.Url("/steady"), sink)) << client.LastError();
    EXPECT_EQ(body.size(), 40u);

    body.clear();
    EXPECT_FALSE(client.Get(server.Url("/stalled"), sink));
    EXPECT_THAT(client.LastError(), HasSubstr("sent nothing for 1 second"));
    EXPECT_EQ(body, "start");
    opener.gate->Open();
}

// Sends one byte every 100 ms, far below a floor of 100 bytes a second, for
// up to 30 s: without the floor the silence limit alone never ends it.
void RouteTrickle(test::TestHttpServer& server, const std::string& path) {
    server.Route(path, [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("image/jpeg", [](std::size_t, httplib::DataSink& sink) {
            for (int i = 0; i < 300 && sink.is_writable(); ++i) {
                sink.write("x", 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            sink.done();
            return true;
        });
    });
}

TEST(HttpClientLimitsTest, TricklingServerIsAbandonedAsTooSlow) {
    test::TestHttpServer server;
    RouteTrickle(server, "/trickle.jpg");
    HttpClient client({.readTimeout = std::chrono::milliseconds(1000),
                       .minBytesPerSecond = 100,
                       .rateWindow = std::chrono::milliseconds(1000)});
    std::size_t received = 0;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.Get(server.Url("/trickle.jpg"), [&received](std::string_view chunk) {
        received += chunk.size();
        return true;
    }));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(client.LastError(),
              "The server is too slow: it sent less than 100 bytes per second over 1 second.");
    EXPECT_GT(received, 0u);
}

TEST(HttpClientLimitsTest, DefaultFloorIsOneKilobyteASecondOverTenSeconds) {
    const HttpLimits limits;
    EXPECT_EQ(limits.minBytesPerSecond, 1024);
    EXPECT_EQ(limits.rateWindow, std::chrono::seconds(10));
}

TEST(HttpClientLimitsTest, HugeReplyHeaderFailsWithItsReason) {
    test::TestHttpServer server;
    server.Route("/big-header", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Filler", std::string(300 * 1024, 'h'));
        res.set_content("body", "text/plain");
    });
    HttpClient client;
    Body body;
    EXPECT_FALSE(client.Get(server.Url("/big-header"), body.Sink()));
    EXPECT_EQ(client.LastError(), "The server's reply header is too large.");
}

// --- Progress -----------------------------------------------------------------------

TEST_F(HttpClientTest, ProgressIsOneBeginSomeWorkAndOneEndPerTransfer) {
    server_.Serve("/photo.jpg", std::string(100000, 'x'));
    Recorder recorder;
    client_.SetObserver(&recorder);

    ASSERT_TRUE(client_.Get(server_.Url("/photo.jpg"), body_.Sink()));

    ASSERT_GE(recorder.events.size(), 3u);
    EXPECT_EQ(recorder.events.front(), "begin 100000");
    EXPECT_EQ(recorder.events.back(), "end");
    ASSERT_FALSE(recorder.counts.empty());
    EXPECT_TRUE(std::is_sorted(recorder.counts.begin(), recorder.counts.end()));
    EXPECT_EQ(recorder.counts.back(), 100000);

    recorder.events.clear();
    ASSERT_TRUE(client_.Head(server_.Url("/photo.jpg")).ok);
    EXPECT_EQ(recorder.events.front(), "begin 100000");
    EXPECT_EQ(recorder.events.back(), "end");
}

TEST_F(HttpClientTest, FailedTransfersStillEndTheirProgress) {
    Recorder recorder;
    client_.SetObserver(&recorder);

    EXPECT_FALSE(client_.Head(server_.Url("/nothing")).ok);
    EXPECT_THAT(recorder.events, ElementsAre("begin 0", "end"));

    recorder.events.clear();
    server_.Stop();
    EXPECT_FALSE(client_.Get(server_.Url("/nothing"), body_.Sink()));
    EXPECT_THAT(recorder.events, ElementsAre("begin 0", "end"));
}

TEST_F(HttpClientTest, UnknownLengthBeginsWithZero) {
    server_.Route("/chunked", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
            sink.write("abc", 3);
            sink.done();
            return true;
        });
    });
    Recorder recorder;
    client_.SetObserver(&recorder);

    ASSERT_TRUE(client_.Get(server_.Url("/chunked"), body_.Sink()));
    EXPECT_EQ(recorder.events.front(), "begin 0");
    EXPECT_EQ(body_.text, "abc");
}

// A progress report may let other events run, and one of them may want a
// download of its own.
class NestingObserver : public TransferObserver {
public:
    NestingObserver(HttpClient& client, std::string url) : client_(client), url_(std::move(url)) {}
    bool nestedOk = true;
    std::string nestedError;
    bool tried = false;
    void TransferBegin(std::int64_t) override {
        if (!tried) {
            tried = true;
            nestedOk = client_.Head(url_).ok;
            nestedError = client_.LastError();
        }
    }
    void TransferWork(std::int64_t) override {}
    void TransferEnd() override {}

private:
    HttpClient& client_;
    std::string url_;
};

TEST_F(HttpClientTest, RequestDuringATransferFailsAndLeavesTheTransferAlone) {
    server_.Serve("/photo.jpg", "outer body");
    server_.Serve("/thumb.jpg", "inner");
    NestingObserver nesting(client_, server_.Url("/thumb.jpg"));
    client_.SetObserver(&nesting);

    EXPECT_TRUE(client_.Get(server_.Url("/photo.jpg"), body_.Sink()));

    EXPECT_TRUE(nesting.tried);
    EXPECT_FALSE(nesting.nestedOk);
    EXPECT_THAT(nesting.nestedError, HasSubstr("in progress"));
    EXPECT_EQ(body_.text, "outer body");
    EXPECT_EQ(server_.Count("HEAD", "/thumb.jpg"), 0);

    client_.SetObserver(nullptr);
    EXPECT_TRUE(client_.Head(server_.Url("/thumb.jpg")).ok);
}

class ThrowingObserver : public TransferObserver {
public:
    void TransferBegin(std::int64_t) override {}
    void TransferWork(std::int64_t) override { throw std::runtime_error("window closed"); }
    void TransferEnd() override {}
};

TEST_F(HttpClientTest, ExceptionFromTheObserverReachesTheCallerAndTheClientRecovers) {
    server_.Serve("/photo.jpg", std::string(10000, 'x'));
    ThrowingObserver throwing;
    client_.SetObserver(&throwing);

    EXPECT_THROW(client_.Get(server_.Url("/photo.jpg"), body_.Sink()), std::runtime_error);

    client_.SetObserver(nullptr);
    body_.text.clear();
    EXPECT_TRUE(client_.Get(server_.Url("/photo.jpg"), body_.Sink()));
    EXPECT_EQ(body_.text.size(), 10000u);
}

}  // namespace
}  // namespace wylo
