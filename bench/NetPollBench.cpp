// The per-frame network update of three connected, idle clients (live, service and login server, each
// a GK::NetClient against its own loopback listener) next to the least a frame could do for them: a
// bare select with a zero time-out on each client's socket. The counter "time_x_baseline" is the
// update's time per frame divided by the bare selects'; it should stay at most 2, and neither waits.
// "time_x_one_select" compares with a single select over all three sockets, for reference.
#include "NetClient.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kClients = 3;

// Three listeners, three clients connected to them, and the server ends accepted.
class IdleClients {
public:
    IdleClients() {
        for (int i = 0; i < kClients; ++i) {
            const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof(address);
            ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            ::listen(listener, 1);
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
            GK::NETADDR target{};
            const std::string text = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
            GK::sys_netaddr_resolve(text.c_str(), &target, GK::NETTYPE_IPV4);
            clients.push_back(std::make_unique<GK::NetClient>());
            clients.back()->getDispatcher().handler = [](GK::NetAction*, void*) {};
            clients.back()->connect(target);
            m_listeners.push_back(listener);
            m_peers.push_back(::accept(listener, nullptr, nullptr));
            while (clients.back()->isConnecting()) {
                clients.back()->update();
            }
        }
    }
    ~IdleClients() {
        clients.clear();
        for (int fd : m_peers) {
            ::close(fd);
        }
        for (int fd : m_listeners) {
            ::close(fd);
        }
    }
    bool allConnected() const {
        for (const auto& client : clients) {
            if (!client->isConnected()) {
                return false;
            }
        }
        return true;
    }

    std::vector<std::unique_ptr<GK::NetClient>> clients;

private:
    std::vector<int> m_listeners;
    std::vector<int> m_peers;
};

double secondsPerFrameOf(const std::function<void()>& frame, int frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        frame();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

void BM_IdleClientsUpdate(benchmark::State& state) {
    IdleClients idle;
    if (!idle.allConnected()) {
        state.SkipWithError("the clients did not connect");
        return;
    }
    std::vector<int> sockets;
    for (const auto& client : idle.clients) {
        sockets.push_back(client->getConnection().getSocket().ipv4sock);
    }
    auto bareSelect = [&] {
        fd_set set;
        FD_ZERO(&set);
        int highest = -1;
        for (int fd : sockets) {
            FD_SET(fd, &set);
            highest = fd > highest ? fd : highest;
        }
        timeval zero{0, 0};
        benchmark::DoNotOptimize(::select(highest + 1, &set, nullptr, nullptr, &zero));
    };
    auto selectEach = [&] {
        for (int fd : sockets) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fd, &set);
            timeval zero{0, 0};
            benchmark::DoNotOptimize(::select(fd + 1, &set, nullptr, nullptr, &zero));
        }
    };
    auto update = [&] {
        for (const auto& client : idle.clients) {
            client->update();
        }
    };
    double updateSeconds = 0.0;
    double eachSeconds = 0.0;
    double oneSeconds = 0.0;
    for (auto _ : state) {
        updateSeconds += secondsPerFrameOf(update, 1000);
        eachSeconds += secondsPerFrameOf(selectEach, 1000);
        oneSeconds += secondsPerFrameOf(bareSelect, 1000);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["update_us"] = updateSeconds / iterations * 1e6;
    state.counters["selects_us"] = eachSeconds / iterations * 1e6;
    state.counters["time_x_baseline"] = updateSeconds / eachSeconds;
    state.counters["time_x_one_select"] = updateSeconds / oneSeconds;
}

} // namespace

BENCHMARK(BM_IdleClientsUpdate)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
