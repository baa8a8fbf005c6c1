// Text mesh files are read as they are parsed: a file bad at its start is refused there however
// long it is, and a long good file costs the records it makes, not its length. Each import runs
// in a child process, so that its memory is its own to measure and to bound.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "fileio/import_dxf.h"
#include "fileio/import_m2s.h"
#include "fileio/import_obj.h"
#include "fileio/import_stl.h"
#include "fileio/import_test_fixture.h"

namespace {

// A /proc/self/status figure in bytes ("VmHWM", "VmData"); -1 when absent.
int64_t status_bytes(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return std::stoll(line.substr(prefix.size())) * 1024;
    return -1;
}

// What `fn` returns, run in a child process whose private writable memory may grow by at most
// `data_budget` bytes (an allocation past it fails as out of memory; 0: no bound); "exit N" when
// it died.
std::string run_in_child(uint64_t data_budget, const std::function<std::string()>& fn) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipe_ends[0]);
        const rlim_t limit = static_cast<rlim_t>(status_bytes("VmData")) + data_budget;
        const rlimit r{limit, limit};
        std::string out = data_budget == 0 || setrlimit(RLIMIT_DATA, &r) == 0 ? fn() : "no limit";
        if (write(pipe_ends[1], out.data(), out.size()) < 0) _exit(2);
        _exit(0);
    }
    close(pipe_ends[1]);
    std::string got;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_ends[0], buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
    close(pipe_ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return got + " exit " + std::to_string(status);
    return got;
}

struct InPlaceTest : ImportTest {
    // The objects made, their faces and the boxes shown, as one line.
    std::string outcome() {
        std::string out = "objects " + std::to_string(count()) + " faces " + std::to_string(total_faces());
        for (const std::string& m : messages()) out += " | " + m;
        return out;
    }
};

using Importer = void (*)(const std::string&);

struct BadStart {
    const char* name;
    Importer import;
    const char* head;      // the file's first lines; the rest of its first 4 KB is line breaks
    const char* expected;  // outcome() with "PATH" for the file's path
};

constexpr const char* kDamaged = "objects 0 faces 0 | PATH该文件已损坏，不能载入.";

const BadStart kBadStarts[] = {
    {"start.obj", import_obj_file, "v 1 2 x\nf 1 2 3\n", kDamaged},
    {"start.stl", import_stl_file, "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 x\n",
     kDamaged},
    {"start.m2s", import_m2s_file, "many\n", kDamaged},
    // DXF refuses nothing: its end group is where reading stops.
    {"start.dxf", import_dxf_file,
     "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n0\n22\n1\n32\n0\n"
     "13\n0\n23\n1\n33\n0\n0\nEOF\n",
     "objects 1 faces 1"},
};

std::string replace_path(std::string text, const std::string& path) {
    const size_t at = text.find("PATH");
    if (at != std::string::npos) text.replace(at, 4, path);
    return text;
}

TEST_F(InPlaceTest, AFileBadAtItsStartIsRefusedThereWithoutReadingTheRest) {
    constexpr off_t kLength = off_t(3) << 30;  // a sparse file: its rest reads as zero bytes
    for (const BadStart& c : kBadStarts) {
        SCOPED_TRACE(c.name);
        std::string head = c.head;
        head.resize(4096, '\n');
        const std::string path = write_text(c.name, head);
        ASSERT_EQ(truncate(path.c_str(), kLength), 0);
        // Unbounded, so that a reader taking the whole file shows as growth, not as a refusal.
        const std::string got = run_in_child(0, [&] {
            // The peak from here on: pages of the file read count as well as memory taken.
            { std::ofstream("/proc/self/clear_refs") << "5"; }
            const int64_t before = status_bytes("VmHWM");
            c.import(path);
            const int64_t grown = status_bytes("VmHWM") - before;
            return outcome() + (grown < (int64_t(64) << 20) ? "" : " grew " + std::to_string(grown));
        });
        std::filesystem::remove(path);
        EXPECT_EQ(got, replace_path(c.expected, path));
    }
}

struct LongFile {
    const char* name;
    Importer import;
    std::function<std::string(int)> mesh;  // the triangles, with the mark where padding goes
    std::string padding;                   // repeated at the mark to make the file long
};

constexpr const char* kMark = "@";

// Triangle i's three corners.
std::string corner(int i, int k) {
    const int x = i % 100 + (k == 1), y = i / 100 + (k == 2);
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(k);
}

std::string obj_mesh(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) s += "v " + corner(i, k) + "\n";
        s += "f -3 -2 -1\n";
    }
    return s + kMark;
}

std::string stl_mesh(int n) {
    std::string s = "solid long\n";
    for (int i = 0; i < n; ++i) {
        s += "facet normal 0 0 1\nouter loop\n";
        for (int k = 0; k < 3; ++k) s += "vertex " + corner(i, k) + "\n";
        s += "endloop\nendfacet\n";
    }
    return s + kMark + "endsolid long\n";
}

std::string dxf_mesh(int n) {
    std::string s = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < n; ++i) {
        s += "0\n3DFACE\n";
        for (int k = 0; k < 4; ++k) {
            const std::string c = corner(i, std::min(k, 2));
            const size_t a = c.find(' '), b = c.rfind(' ');
            s += std::to_string(10 + k) + "\n" + c.substr(0, a) + "\n" + std::to_string(20 + k) + "\n" +
                 c.substr(a + 1, b - a - 1) + "\n" + std::to_string(30 + k) + "\n" + c.substr(b + 1) + "\n";
        }
    }
    return s + kMark + "0\nENDSEC\n0\nEOF\n";
}

TEST_F(InPlaceTest, ALongGoodFileCostsItsRecordsNotItsLength) {
    constexpr int kTriangles = 20000;
    constexpr size_t kLength = size_t(256) << 20;
    // Room for the records, the parts' arrays and the reading threads' stacks: half the file.
    constexpr uint64_t kBudget = uint64_t(128) << 20;
    const std::string line(1000, 'x');
    const LongFile cases[] = {
        {"long.obj", import_obj_file, obj_mesh, "# " + line + "\n"},
        {"long.stl", import_stl_file, stl_mesh, line + "\n"},
        {"long.dxf", import_dxf_file, dxf_mesh, "999\n" + line + "\n"},
    };
    for (const LongFile& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string mesh = c.mesh(kTriangles);
        const size_t mark = mesh.find(kMark);
        std::string block;
        while (block.size() < (size_t(1) << 20)) block += c.padding;
        const std::filesystem::path path = dir / c.name;
        {
            std::ofstream out(path, std::ios::binary);
            out << mesh.substr(0, mark);
            for (size_t written = 0; written < kLength; written += block.size()) out << block;
            out << mesh.substr(mark + 1);
        }
        const std::string got = run_in_child(kBudget, [&] {
            c.import(path.string());
            return outcome();
        });
        std::filesystem::remove(path);
        EXPECT_EQ(got, "objects 1 faces " + std::to_string(kTriangles));
    }
}

}  // namespace
