#!/usr/bin/env python3
"""Peer benchmark: one generated web, served by nginx on loopback addresses,
walked in turn by skimbolt-cli, wget2 and httrack, round-robin over several
runs. Prints per tool the pages fetched, wall time, pages per second, processor
time (user + system of the tool and every child it waited for), peak resident
memory and the ratios to wget2 (each run against wget2's run of the same
round), as median, minimum and maximum over the runs.

Pages are counted from the server's access log, the same way for every tool:
distinct (address, path) pairs answered 200 to a GET during that tool's run.

    peer_bench.py --cli PATH [--sites 50] [--pages 400] [--runs 3] [--port 8431]
                  [--tools skimbolt,wget2,httrack] [--keep DIR] [--set KEY=VALUE]...

Everything listens on 127.0.1.1 .. 127.0.1.N only and is stopped at the end;
settings of skimbolt-cli live in a temporary folder (--config).
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))

SKIMBOLT_SETTINGS = [
    # pauses off
    "AgentSpeedFactor=0", "AgentAdaptativeFactor=0", "AgentAdaptativeUse=false", "AgentHumanBehaviour=false",
    # limits opened
    "WalkerAllowedMaxPage=1000", "WalkerDefaultMaxPage=400", "WalkerDefaultDepthPage=4", "WalkerDefaultMaxSite=0",
]


def host(site):
    return "127.0.1.%d" % site


def clock_ticks():
    return os.sysconf("SC_CLK_TCK")


def process_cpu_seconds(pid):
    """User + system time of one process (its threads included), in seconds."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / clock_ticks()
    except (OSError, IndexError, ValueError):
        return 0.0


def children_of(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(x) for x in f.read().split()]
    except OSError:
        return []


class Server:
    """nginx in the foreground, one server block per site."""

    def __init__(self, root, web, sites, port):
        self.root = root
        self.log = os.path.join(root, "access.log")
        conf = os.path.join(root, "nginx.conf")
        lines = [
            "daemon off;", "worker_processes auto;", "user root;",
            "pid %s/nginx.pid;" % root, "error_log %s/error.log warn;" % root,
            "events { worker_connections 4096; }",
            "http {",
            "  log_format peer '$server_addr $request_method $status $uri';",
            "  access_log %s peer;" % self.log,
            "  client_body_temp_path %s/body;" % root, "  proxy_temp_path %s/proxy;" % root,
            "  fastcgi_temp_path %s/fastcgi;" % root, "  uwsgi_temp_path %s/uwsgi;" % root,
            "  scgi_temp_path %s/scgi;" % root,
            "  types { text/html html; }", "  default_type text/html;",
            "  sendfile on; tcp_nopush on; keepalive_requests 1000000; keepalive_timeout 30s;",
        ]
        for site in range(1, sites + 1):
            lines.append("  server { listen %s:%d; root %s/site%d; }" % (host(site), port, web, site))
        lines.append("}")
        with open(conf, "w") as f:
            f.write("\n".join(lines) + "\n")
        self.process = subprocess.Popen(["nginx", "-c", conf, "-p", root + "/", "-g", "master_process on;"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.time() + 10
        while time.time() < deadline:
            if self.process.poll() is not None:
                raise SystemExit("nginx did not start: " + self.process.stderr.read().decode(errors="replace"))
            if os.path.exists(self.log) and children_of(self.process.pid):
                return
            time.sleep(0.05)
        raise SystemExit("nginx did not start within 10 s")

    def cpu_seconds(self):
        pids = [self.process.pid] + children_of(self.process.pid)
        return sum(process_cpu_seconds(p) for p in pids)

    def log_size(self):
        return os.path.getsize(self.log)

    def requests_since(self, offset):
        """(pages, requests): distinct 200 GETs and every request logged after offset."""
        pages = set()
        requests = 0
        with open(self.log, "rb") as f:
            f.seek(offset)
            for line in f:
                requests += 1
                parts = line.split()
                if len(parts) >= 4 and parts[1] == b"GET" and parts[2] == b"200":
                    pages.add((parts[0], parts[3]))
        return len(pages), requests

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGQUIT)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def run_tool(argv, workdir, stdout_path, limit):
    """Runs one tool, stopped after `limit` seconds; wall seconds, CPU seconds,
    peak RSS in MB, exit code, and whether it ended by itself."""
    with open(stdout_path, "wb") as out, open(stdout_path + ".err", "wb") as err:
        start = time.monotonic()
        process = subprocess.Popen(argv, cwd=workdir, stdout=out, stderr=err, stdin=subprocess.DEVNULL,
                                   start_new_session=True)
        stopped = threading.Event()

        def stop():
            stopped.set()
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass

        timer = threading.Timer(limit, stop)
        timer.start()
        try:
            _, status, usage = os.wait4(process.pid, 0)
        finally:
            timer.cancel()
        wall = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    cpu = usage.ru_utime + usage.ru_stime
    return wall, cpu, usage.ru_maxrss / 1024.0, process.returncode, not stopped.is_set()


def tool_command(tool, args, urls, scratch):
    if tool.startswith("skimbolt"):
        # "skimbolt=PATH" walks with another build of the program (a variant
        # being compared); plain "skimbolt" with --cli.
        cli = tool.split("=", 1)[1] if "=" in tool else args.cli
        config = os.path.join(scratch, "config")
        os.makedirs(config, exist_ok=True)
        argv = [cli, "--config", config, "--ims", os.path.join(scratch, "ims.txt")]
        for setting in SKIMBOLT_SETTINGS + args.set:
            argv += ["--set", setting]
        return argv + urls
    if tool == "wget2":
        return ["wget2", "-r", "-l", "inf", "--max-threads=8", "-q", "--tries=1", "--timeout=30",
                "-P", os.path.join(scratch, "out")] + urls
    if tool == "httrack":
        # -%! lifts its built-in limits on connections per second and
        # bandwidth (it is our own server), -%c500 connections per second.
        return ["httrack", "-q", "-Q", "-I0", "-c8", "-%c500", "-A1000000000", "-%!", "-s0", "-r9999", "-T30",
                "-R1", "-O", os.path.join(scratch, "out")] + urls
    raise SystemExit("unknown tool " + tool)


def summary(values):
    return statistics.median(values), min(values), max(values)


def fmt(triple, digits):
    med, lo, hi = triple
    return "%.*f (%.*f-%.*f)" % (digits, med, digits, lo, digits, hi)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--cli", required=True, help="path of skimbolt-cli")
    ap.add_argument("--sites", type=int, default=50)
    ap.add_argument("--pages", type=int, default=400)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--port", type=int, default=8431)
    ap.add_argument("--tools", default="skimbolt,wget2,httrack")
    ap.add_argument("--limit", type=int, default=300,
                    help="seconds after which a tool is stopped (its rate is then over the pages it got)")
    ap.add_argument("--keep", help="generate the web into this folder and keep it (reused when present)")
    ap.add_argument("--set", action="append", default=[], metavar="KEY=VALUE",
                    help="one more skimbolt-cli setting (after the benchmark's own)")
    args = ap.parse_args()
    args.cli = os.path.abspath(args.cli)
    tools = [t for t in args.tools.split(",") if t]
    for tool in tools:
        if not tool.startswith("skimbolt") and shutil.which(tool) is None:
            raise SystemExit("%s is not installed (scripts/deps.sh bench installs it)" % tool)
    if "skimbolt" in tools and not os.access(args.cli, os.X_OK):
        raise SystemExit("no skimbolt-cli at " + args.cli)

    # The peers write every page they fetch: in memory (/dev/shm) their
    # writes and the clean-up between runs do not wait for the disk.
    memory = "/dev/shm" if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK) else None
    root = tempfile.mkdtemp(prefix="skimbolt-peer-", dir=memory)
    os.chmod(root, 0o755)
    server = None
    try:
        web = args.keep or os.path.join(root, "web")
        stamp = os.path.join(web, ".generated")
        wanted = "%d %d %d %d" % (args.sites, args.pages, args.seed, args.port)
        if not (os.path.exists(stamp) and open(stamp).read() == wanted):
            print("Generating %d sites x %d pages..." % (args.sites, args.pages), flush=True)
            subprocess.run([sys.executable, os.path.join(HERE, "generate_web.py"), "--out", web, "--sites",
                            str(args.sites), "--pages", str(args.pages), "--seed", str(args.seed), "--port",
                            str(args.port)], check=True)
            with open(stamp, "w") as f:
                f.write(wanted)
        server = Server(root, os.path.abspath(web), args.sites, args.port)
        urls = ["http://%s:%d/index.html" % (host(s), args.port) for s in range(1, args.sites + 1)]
        results = {tool: [] for tool in tools}
        for run in range(1, args.runs + 1):
            for tool in tools:
                scratch = tempfile.mkdtemp(prefix=tool.split("=")[0] + "-", dir=root)
                offset = server.log_size()
                server_cpu = server.cpu_seconds()
                wall, cpu, rss, code, ended = run_tool(tool_command(tool, args, urls, scratch), scratch,
                                                       os.path.join(scratch, "stdout"), args.limit)
                time.sleep(0.2)  # the server finishes writing its log
                pages, requests = server.requests_since(offset)
                server_cpu = server.cpu_seconds() - server_cpu
                found = None
                if tool.startswith("skimbolt"):
                    try:
                        with open(os.path.join(scratch, "ims.txt"), "rb") as f:
                            found = sum(1 for line in f if line.strip())
                    except OSError:
                        found = 0
                row = dict(wall=wall, cpu=cpu, rss=rss, pages=pages, requests=requests, server=server_cpu,
                           rate=pages / wall if wall > 0 else 0.0, cpu_page=1000.0 * cpu / max(pages, 1),
                           code=code, found=found, ended=ended)
                results[tool].append(row)
                print("run %d %-8s pages %6d requests %6d wall %7.2f s  %7.0f pages/s  CPU %6.2f s  "
                      "server CPU %5.2f s  peak %6.1f MB  exit %d%s" %
                      (run, tool, pages, requests, wall, row["rate"], cpu, server_cpu, rss, code,
                       ("" if found is None else "  identifiers %d" % found) +
                      ("" if ended else "  STOPPED after %d s" % args.limit)), flush=True)
                shutil.rmtree(scratch, ignore_errors=True)

        print()
        print("%d sites x %d pages, %d runs; median (min-max)" % (args.sites, args.pages, args.runs))
        header = ("tool", "pages", "wall s", "pages/s", "CPU s", "CPU ms/page", "server CPU s", "peak MB",
                  "pages/s ratio", "CPU/page ratio", "peak ratio")
        print("| " + " | ".join(header) + " |")
        print("|" + "---|" * len(header))
        ref = results.get("wget2")
        for tool in tools:
            rows = results[tool]
            col = lambda key: summary([r[key] for r in rows])
            if ref:
                rate_ratio = summary([r["rate"] / w["rate"] for r, w in zip(rows, ref) if w["rate"] > 0] or [0])
                cpu_ratio = summary([r["cpu_page"] / w["cpu_page"] for r, w in zip(rows, ref) if w["cpu_page"] > 0]
                                    or [0])
                rss_ratio = summary([r["rss"] / w["rss"] for r, w in zip(rows, ref) if w["rss"] > 0] or [0])
            name = tool if all(r["ended"] for r in rows) else tool + " (stopped at the time limit)"
            cells = [name, fmt(col("pages"), 0), fmt(col("wall"), 2), fmt(col("rate"), 0), fmt(col("cpu"), 2),
                     fmt(col("cpu_page"), 3), fmt(col("server"), 2), fmt(col("rss"), 1),
                     fmt(rate_ratio, 2) if ref else "-", fmt(cpu_ratio, 2) if ref else "-",
                     fmt(rss_ratio, 2) if ref else "-"]
            print("| " + " | ".join(cells) + " |")
    finally:
        if server:
            server.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
