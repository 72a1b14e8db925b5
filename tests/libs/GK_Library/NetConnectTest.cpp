// The wire protocol's packet, framing and connection against a scripted server on 127.0.0.1: whole
// and split frames, bad headers, reads past the end, the callbacks of every state, connects that
// fail at once or time out without stalling a poll, and sends to a closed peer.

#include "NetClient.h"
#include "NetConnect.h"
#include "NetPacket.h"
#include "NetPacketDispatch.h"
#include "Network.h"
#include "loopserver/LoopbackServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using loopserver::encodeFrame;
using loopserver::LoopbackServer;
using loopserver::Payload;
using NetClock = std::chrono::steady_clock;

// A failure is recorded but does not stop the test; the zeroed address is then returned.
GK::NETADDR resolved(const std::string& address) {
    GK::NETADDR out{};
    EXPECT_EQ(GK::sys_netaddr_resolve(address.c_str(), &out, GK::NETTYPE_IPV4), 0) << address;
    return out;
}

// A client whose handler and callbacks record what they see. The client is the last member, so it
// goes (and calls its lost callback) while the records still exist.
struct Recorder {
    // Copies of the actions in the order the handler saw them, so a test can inspect them after
    // the poll that delivered them.
    std::vector<GK::NetAction> received;
    // The connection's state as read inside each lost callback, one entry per call, so the size
    // also shows how often it was called.
    std::vector<int> lostStates;
    // How many messages the handler had received when each lost callback came.
    std::vector<size_t> receivedAtLoss;
    int connected = 0;
    int failed = 0;
    GK::NetClient client;

    // Registers this object's address as the context of the handler and of the three callbacks, so
    // a Recorder must stay where it was built. Tests that keep several of them hold each through a
    // unique_ptr. The lambdas capture nothing and reach the records through the context pointer
    // alone.
    Recorder() {
        client.getDispatcher().handler = [](GK::NetAction* action, void* context) {
            static_cast<Recorder*>(context)->received.push_back(*action);
        };
        client.getDispatcher().context = this;
        GK::NetConnect& connection = client.getConnection();
        connection.setLostCallback(
            [](GK::NetConnect* c, void* context) {
                auto* recorder = static_cast<Recorder*>(context);
                recorder->lostStates.push_back(c->getState());
                recorder->receivedAtLoss.push_back(recorder->received.size());
            },
            this);
        connection.setConnectedCallback(
            [](GK::NetConnect*, void* context) { ++static_cast<Recorder*>(context)->connected; }, this);
        connection.setConnectFailedCallback(
            [](GK::NetConnect*, void* context) { ++static_cast<Recorder*>(context)->failed; }, this);
    }

    // Updates every 2 ms until `done` or `ms` have passed; whether `done` came true.
    template <typename Done> bool pumpUntil(Done done, int ms = 2000) {
        // The condition is tested before the first update, so one that already holds costs no
        // poll. The deadline is checked between polls, so the wait can overrun by the length of
        // one update and sleep.
        const NetClock::time_point end = NetClock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (NetClock::now() > end) {
                return false;
            }
            client.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The condition never holds, so this polls for the whole time. Tests use it after the expected
    // events to give an unwanted extra one the chance to show itself.
    void pumpFor(int ms) {
        pumpUntil([] { return false; }, ms);
    }
};

// Connects the recorder to the server and accepts it there: the server's peer index.
int link(Recorder& recorder, LoopbackServer& server) {
    // The system completes a loopback handshake while the connection waits in the listener's
    // queue, so the server can accept before the client is polled. The client learns of it only
    // through update, hence the pumping afterwards.
    EXPECT_TRUE(recorder.client.connect(resolved(server.address())));
    const int peer = server.acceptPeer(2000);
    EXPECT_GE(peer, 0);
    EXPECT_TRUE(recorder.pumpUntil([&] { return recorder.client.isConnected(); }));
    return peer;
}

TEST(NetPacket, FieldsRoundTripAndReadsPastTheEndTakeNothing) {
    GK::NetPacket packet(0x123);
    EXPECT_TRUE(packet.writeU16(0xBEEF));
    EXPECT_TRUE(packet.writeInt32(-2));
    EXPECT_TRUE(packet.writeFloat(12.5f));
    EXPECT_TRUE(packet.writeString("héllo"));
    // Comparing against bytes built by a separate encoder catches an error that writing and
    // reading share, which a round trip alone would hide.
    EXPECT_EQ(packet.frameBytes(), encodeFrame(0x123, Payload().u16(0xBEEF).i32(-2).f32(12.5f).text("héllo").bytes()))
        << "the wire form is the independent encoder's";

    GK::NetPacket copy = packet;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    float f32 = 0.0f;
    std::string text;
    EXPECT_EQ(copy.readU16(&u16), 2u);
    EXPECT_EQ(copy.readInt32(&i32), 4u);
    EXPECT_EQ(copy.readFloat(&f32), 4u);
    // The é takes two bytes in UTF-8, so the text has 6, and the two-byte count makes 8.
    EXPECT_EQ(copy.readText(&text), 8u);
    EXPECT_EQ(u16, 0xBEEF);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(f32, 12.5f);
    EXPECT_EQ(text, "héllo");
    EXPECT_EQ(copy.readInt32(&i32), 0u) << "nothing left";
    EXPECT_EQ(i32, -2) << "a failed read leaves the value alone";

    struct Case {
        const char* name;
        std::vector<uint8_t> payload;
        size_t expectedTaken;
        std::string expectedText;
        size_t remainingAfter;
    };
    // The result and the bytes used up can differ. A count of 5 with three bytes behind it returns
    // 0, yet the two count bytes are gone: 5 bytes came in and 3 remain. A lone byte is too short
    // for a count and stays unread.
    const std::vector<Case> cases = {
        {"count 5 with 3 bytes left", {5, 0, 'a', 'b', 'c'}, 0, "", 3},
        {"one byte: no count", {5}, 0, "", 1},
        {"empty payload", {}, 0, "", 0},
        {"empty text", {0, 0, 'x'}, 2, "", 1},
        {"exact", {2, 0, 'o', 'k'}, 4, "ok", 0},
    };
    for (const Case& c : cases) {
        GK::NetPacket received =
            GK::NetPacket::fromFrame(GK::NET_MAGIC, 1, 0, c.payload.data(), static_cast<uint16_t>(c.payload.size()));
        // The old content shows that a failed string read empties its output, whereas the failed
        // number read above kept the old value.
        std::string out = "stale";
        EXPECT_EQ(received.readString(&out), c.expectedTaken) << c.name;
        EXPECT_EQ(out, c.expectedText) << c.name;
        EXPECT_EQ(received.getRemaining(), c.remainingAfter) << c.name;
    }

    const std::vector<std::pair<const char*, std::string>> texts = {
        {"overlong slash", "\xC0\xAF"}, {"surrogate", "\xED\xA0\x80"},         {"stray byte", "a\xFF"},
        {"cut euro sign", "\xE2\x82"},  {"past U+10FFFF", "\xF4\x90\x80\x80"},
    };
    // readText takes nothing and gives no text for malformed UTF-8. For example ED A0 80 would
    // decode to U+D800, a surrogate, and F4 90 80 80 to U+110000, one past the last code point.
    for (const auto& [name, bad] : texts) {
        GK::NetPacket packet2(1);
        packet2.writeString(bad);
        std::string out;
        EXPECT_EQ(packet2.readText(&out), 0u) << name;
        EXPECT_TRUE(out.empty()) << name;
    }
    GK::NetPacket tooLong(1);
    // A two-byte count reaches 65535, so 65536 characters cannot be described. The refused write
    // must leave no part behind, not even the count.
    EXPECT_FALSE(tooLong.writeString(std::string(65536, 'x')));
    EXPECT_EQ(tooLong.getLength(), 0u);
}

// The first frame has 22 bytes (8 of header, 2 + 8 of text, 4 of number) and the second 8, so
// splits 0 to 30 cut inside each header, inside the payload and on the borders. Each split gets a
// new connection, so no leftover bytes carry over to the next.
TEST(NetConnect, EverySplitOfTwoFramesDeliversBothIntactAndInOrder) {
    const std::vector<uint8_t> first = encodeFrame(0x300, Payload().text("farmer/a").i32(7).bytes());
    const std::vector<uint8_t> second = encodeFrame(0x301, {});
    std::vector<uint8_t> stream = first;
    stream.insert(stream.end(), second.begin(), second.end());
    LoopbackServer server;
    for (size_t split = 0; split <= stream.size(); ++split) {
        SCOPED_TRACE("split at byte " + std::to_string(split));
        Recorder recorder;
        const int peer = link(recorder, server);
        ASSERT_TRUE(
            server.sendRaw(peer, std::vector<uint8_t>(stream.begin(), stream.begin() + static_cast<long>(split))));
        // Polling between the two sends lets the client read the first part alone and have to keep
        // an incomplete frame. At split 0 there is no first part to wait for.
        recorder.pumpFor(split == 0 ? 0 : 6);
        ASSERT_TRUE(
            server.sendRaw(peer, std::vector<uint8_t>(stream.begin() + static_cast<long>(split), stream.end())));
        ASSERT_TRUE(recorder.pumpUntil([&] { return recorder.received.size() >= 2; }));
        // The wait above ends as soon as two frames are there; these extra polls would reveal a
        // third delivery.
        recorder.pumpFor(4);
        ASSERT_EQ(recorder.received.size(), 2u);
        EXPECT_EQ(recorder.received[0].packet.getMessageId(), 0x300);
        EXPECT_EQ(recorder.received[0].packet.frameBytes(), first);
        EXPECT_EQ(recorder.received[1].packet.getMessageId(), 0x301);
        EXPECT_EQ(recorder.received[1].packet.getLength(), 0u);
        uint16_t value = 9;
        EXPECT_EQ(recorder.received[1].packet.readU16(&value), 0u) << "an empty payload reads nothing";
        EXPECT_TRUE(recorder.lostStates.empty());
    }
}

// Each case has a header that cannot begin an acceptable frame. The last one is a header alone
// that announces 65535 payload bytes; the connection must end on the announcement, not wait for
// bytes that never come.
TEST(NetConnect, ABadHeaderEndsTheConnectionWithOneLostCallbackAndNoDelivery) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"foreign magic", encodeFrame(0x300, {1, 2, 3}, 0x1234)},
        {"600-byte frame", encodeFrame(0x300, std::vector<uint8_t>(592, 'x'))},
        {"payload of 505", encodeFrame(0x300, std::vector<uint8_t>(505, 'x'))},
        {"length field lies past the buffer", {0x47, 0x85, 0, 3, 0, 0, 0xFF, 0xFF}},
    };
    LoopbackServer server;
    for (const Case& c : cases) {
        Recorder recorder;
        const int peer = link(recorder, server);
        ASSERT_TRUE(server.sendRaw(peer, c.bytes)) << c.name;
        ASSERT_TRUE(recorder.pumpUntil([&] { return !recorder.lostStates.empty(); })) << c.name;
        // Polling on after the loss shows that neither a second lost callback nor a late delivery
        // follows.
        recorder.pumpFor(10);
        EXPECT_TRUE(recorder.received.empty()) << c.name;
        EXPECT_EQ(recorder.lostStates, std::vector<int>{GK::NET_STATE_ERROR}) << c.name;
        // The refused bytes are dropped with the connection, so they cannot be taken for the start
        // of a frame later.
        EXPECT_EQ(recorder.client.getConnection().getBufferedCount(), 0u) << c.name;
    }
    // The border from the other side: 504 payload bytes and the 8-byte header make 512 and are
    // accepted, while 505 above make 513 and are refused.
    Recorder largest;
    const int peer = link(largest, server);
    ASSERT_TRUE(server.sendRaw(peer, encodeFrame(0x300, std::vector<uint8_t>(504, 'y'))));
    ASSERT_TRUE(largest.pumpUntil([&] { return largest.received.size() == 1; })) << "504 payload bytes fit";
    EXPECT_EQ(largest.received[0].packet.getLength(), 504u);
}

TEST(NetConnect, WholeFramesBeforeABadHeaderInOneReadAreDeliveredBeforeTheLostCallbackAndNothingAfter) {
    struct Case {
        const char* name;
        bool handlerCloses;
    };
    const Case cases[] = {{"the owner hears of the loss last", false},
                          {"a handler that closes the connection gets one lost callback", true}};
    LoopbackServer server;
    for (const Case& c : cases) {
        Recorder recorder;
        // Only the handler is replaced; the context set by the Recorder's constructor still
        // applies. The action is recorded before the close, because close calls the lost callback
        // at once, from within the handler, and that callback notes how many were received.
        if (c.handlerCloses) {
            recorder.client.getDispatcher().handler = [](GK::NetAction* action, void* context) {
                auto* self = static_cast<Recorder*>(context);
                self->received.push_back(*action);
                self->client.close();
            };
        }
        const int peer = link(recorder, server);
        std::vector<uint8_t> bytes = encodeFrame(0x1300, {});
        const std::vector<uint8_t> second = encodeFrame(0x301, Payload().u16(7).bytes());
        bytes.insert(bytes.end(), second.begin(), second.end());
        // The third frame carries 0 as its magic. All three go out in one send, so the client can
        // find the good frames and the bad header in the same read.
        const std::vector<uint8_t> foreign = encodeFrame(0x300, {0x35, 0x35}, 0);
        bytes.insert(bytes.end(), foreign.begin(), foreign.end());
        ASSERT_TRUE(server.sendRaw(peer, bytes)) << c.name;
        ASSERT_TRUE(recorder.pumpUntil([&] { return !recorder.lostStates.empty(); })) << c.name;
        recorder.pumpFor(10);
        ASSERT_EQ(recorder.lostStates.size(), 1u) << c.name;
        // A handler that closes on the first frame ends the batch: the second belongs to a closed
        // connection.
        const size_t delivered = c.handlerCloses ? 1u : 2u;
        // Checks order, not just totals: the number noted when the loss came must already be the
        // final one, so no message is delivered after the owner was told.
        EXPECT_EQ(recorder.receivedAtLoss, std::vector<size_t>{delivered}) << c.name;
        EXPECT_EQ(recorder.received.size(), delivered) << c.name;
        EXPECT_EQ(recorder.received[0].packet.getMessageId(), 0x1300) << c.name;
    }
}

TEST(NetConnect, CallbacksOfCloseInEachStateAndOfAReconnect) {
    LoopbackServer server;
    Recorder recorder;
    recorder.client.close();
    EXPECT_TRUE(recorder.lostStates.empty()) << "closing a closed connection calls nothing";

    int peer = link(recorder, server);
    EXPECT_EQ(recorder.connected, 1);
    // Connecting again while connected first closes the live connection, which reports one loss
    // with the closed state, and then starts the new one.
    EXPECT_TRUE(recorder.client.connect(resolved(server.address()))) << "a connect while connected";
    EXPECT_EQ(recorder.lostStates, std::vector<int>{GK::NET_STATE_CLOSED}) << "the first connection went first";
    // The index now has to name the second connection, since that is the one the server closes
    // below.
    peer = server.acceptPeer(2000);
    ASSERT_TRUE(recorder.pumpUntil([&] { return recorder.connected == 2; }));

    server.closePeer(static_cast<size_t>(peer));
    ASSERT_TRUE(recorder.pumpUntil([&] { return recorder.lostStates.size() == 2; }));
    EXPECT_EQ(recorder.lostStates.back(), GK::NET_STATE_PEER_CLOSED);
    EXPECT_EQ(recorder.client.getConnection().send(GK::NetPacket(1)), -1) << "sends need state connected";
    recorder.pumpFor(10);
    EXPECT_EQ(recorder.lostStates.size(), 2u) << "a lost connection is polled no more";
    // After the peer has closed, the client's own close still reports a loss, this time with the
    // closed state, which makes the third entry. The next close finds the connection closed
    // already and adds none.
    recorder.client.close();
    EXPECT_EQ(recorder.lostStates,
              (std::vector<int>{GK::NET_STATE_CLOSED, GK::NET_STATE_PEER_CLOSED, GK::NET_STATE_CLOSED}));
    recorder.client.close();
    EXPECT_EQ(recorder.lostStates.size(), 3u);
    EXPECT_EQ(recorder.client.getConnection().getTag(), -1);
}

// Without a handler the messages wait in the dispatcher's queue through any number of updates.
// Once a handler is set, a single update hands over both in the order they arrived, though no new
// bytes come in.
TEST(NetConnect, ADispatcherWithoutAHandlerKeepsWhatArrivedUntilOneIsSet) {
    LoopbackServer server;
    Recorder recorder;
    const int peer = link(recorder, server);
    recorder.client.getDispatcher().handler = nullptr;
    ASSERT_TRUE(server.sendFrame(peer, 0x300, {}));
    ASSERT_TRUE(server.sendFrame(peer, 0x301, {}));
    ASSERT_TRUE(recorder.pumpUntil([&] { return recorder.client.getDispatcher().getQueuedCount() == 2; }));
    recorder.client.getDispatcher().handler = [](GK::NetAction* action, void* context) {
        static_cast<Recorder*>(context)->received.push_back(*action);
    };
    recorder.client.update();
    ASSERT_EQ(recorder.received.size(), 2u);
    EXPECT_EQ(recorder.received[0].packet.getMessageId(), 0x300);
    EXPECT_EQ(recorder.client.getDispatcher().getQueuedCount(), 0u);
}

TEST(NetConnect, SendsGoOutWholeOnceConnectedAndOversizedOnesAreRefused) {
    LoopbackServer server;
    Recorder recorder;
    ASSERT_TRUE(recorder.client.connect(resolved(server.address())));
    GK::NetPacket early(0x300);
    early.writeString("early");
    // A loopback connect may finish at once or still be under way. Either way the send reports the
    // whole frame: 8 of header, 2 of count and 5 letters make 15.
    if (recorder.client.isConnecting()) {
        EXPECT_EQ(recorder.client.getConnection().send(early), 15) << "held until the connect is made";
    } else {
        EXPECT_EQ(recorder.client.getConnection().send(early), 15);
    }
    const int peer = server.acceptPeer(2000);
    ASSERT_TRUE(recorder.pumpUntil([&] { return recorder.client.isConnected(); }));
    // The limit on sending counts the payload alone: 512 bytes pass and go out as 520 with the
    // header, 513 are refused.
    GK::NetPacket largest(0x201);
    largest.write(std::vector<uint8_t>(512, 'z').data(), 512);
    EXPECT_EQ(recorder.client.getConnection().send(largest), 520);
    GK::NetPacket oversized(0x202);
    oversized.write(std::vector<uint8_t>(513, 'z').data(), 513);
    EXPECT_EQ(recorder.client.getConnection().send(oversized), -1);

    loopserver::Frame frame;
    // The early message must arrive first and complete, so what was held during the connect goes
    // out ahead of later sends.
    ASSERT_TRUE(server.readFrame(peer, &frame, 2000));
    EXPECT_EQ(frame.id, 0x300);
    EXPECT_EQ(frame.payload, Payload().text("early").bytes());
    ASSERT_TRUE(server.readFrame(peer, &frame, 2000));
    EXPECT_EQ(frame.id, 0x201);
    EXPECT_EQ(frame.payload.size(), 512u);
    EXPECT_FALSE(server.readFrame(peer, &frame, 50)) << "the oversized message sent nothing";

    // A closed peer: the sends fail (-1) instead of raising SIGPIPE.
    server.closePeer(static_cast<size_t>(peer));
    int result = 0;
    // The first sends after the peer's close can still succeed, because the system takes the bytes
    // before the peer's reset arrives. The loop therefore repeats until one fails, 50 times at
    // most.
    for (int i = 0; i < 50 && result >= 0; ++i) {
        result = recorder.client.getConnection().send(largest);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(result, -1);
}

TEST(NetConnect, ConnectsNeverStallAPollAndFailWithinTheirTimeOut) {
    // A closed port: refused at once or on one of the next polls.
    int closedPort = 0;
    {
        // The server lives only long enough to be given a port. After the block nobody listens
        // there, so a connect is refused.
        LoopbackServer gone;
        closedPort = gone.port();
    }
    Recorder refused;
    const NetClock::time_point start = NetClock::now();
    const bool started = refused.client.connect(resolved("127.0.0.1:" + std::to_string(closedPort)));
    // The refusal can come from connect itself, which then returns false, or through a later poll,
    // which calls the failed callback. Only the second way is waited for.
    if (started) {
        ASSERT_TRUE(refused.pumpUntil([&] { return refused.failed == 1; }, 1000));
    }
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(NetClock::now() - start).count(), 1000);
    EXPECT_EQ(refused.connected, 0);
    EXPECT_TRUE(refused.lostStates.empty());
    EXPECT_FALSE(refused.client.isConnected());

    // A server that never answers: a listener whose accept queue is full drops connection requests.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const GK::NETADDR silent = resolved("127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    // These hold the attempts that did connect. They must stay alive, since their places in the
    // accept queue are what leaves a later request unanswered.
    std::vector<std::unique_ptr<Recorder>> fillers;
    std::unique_ptr<Recorder> waiting;
    for (int i = 0; i < 8 && !waiting; ++i) {
        auto attempt = std::make_unique<Recorder>();
        ASSERT_TRUE(attempt->client.connect(silent));
        attempt->pumpFor(30);
        // An attempt still connecting after 30 ms of polling on loopback is taken as one the full
        // queue ignored, and it becomes the one under test.
        if (attempt->client.isConnecting()) {
            waiting = std::move(attempt);
        } else {
            fillers.push_back(std::move(attempt));
        }
    }
    ASSERT_TRUE(waiting) << "no connect was left unanswered";
    long slowestPollMs = 0;
    const NetClock::time_point begun = NetClock::now();
    // Times each update by itself as well as the whole wait, so a poll that blocked would show
    // even if the time-out were right overall. The five-second bound ends the loop if the failure
    // never comes.
    while (waiting->failed == 0 && NetClock::now() - begun < std::chrono::seconds(5)) {
        const NetClock::time_point before = NetClock::now();
        waiting->client.update();
        slowestPollMs = std::max<long>(
            slowestPollMs, std::chrono::duration_cast<std::chrono::milliseconds>(NetClock::now() - before).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const long waitedMs = std::chrono::duration_cast<std::chrono::milliseconds>(NetClock::now() - begun).count();
    EXPECT_EQ(waiting->failed, 1);
    // The clock started after the attempt had already been polled for 30 ms, so these are added
    // back; the further 100 ms are tolerance.
    EXPECT_GE(waitedMs + 30, GK::NetConnect::kDefaultConnectTimeoutMs - 100);
    EXPECT_LT(waitedMs, GK::NetConnect::kDefaultConnectTimeoutMs + 1000);
    EXPECT_LT(slowestPollMs, 50) << "a poll never waits for the connect";
    EXPECT_EQ(waiting->client.getConnection().getState(), GK::NET_STATE_CLOSED);
    // A connection that was never made cannot be lost: a time-out reports through the failed
    // callback alone.
    EXPECT_TRUE(waiting->lostStates.empty());
    ::close(listener);
}

} // namespace
