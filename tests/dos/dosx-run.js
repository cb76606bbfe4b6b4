#!/usr/bin/env node
// dosx-run.js SCRATCH DIR CWD [ARG...]: runs SCRATCH/RUN.BAT under DOSBox-X
// (the npm package "emulators", headless) with the drives that
// tests/dos/kaltomod-dos gives DOSBox: C: the host's root, D: the programs
// in DIR, E: SCRATCH. DOSBox-X runs on a file system in memory, so C: holds
// copies only: the regular files of CWD and of every host path that an ARG
// names (a file, or a directory's files). After the run, what DOS changed
// there is written back to the host (new and written files, removed ones
// removed), and OUT, ERR, ST and SCREEN back to SCRATCH. A file that DOS wrote goes
// back whether its bytes changed or not (a save rewrites the file, as under
// DOSBox), in place; a host file of the same name in another case is
// another file; a write-back that fails puts the old bytes back and says
// so (status 125).
// Now and then DOSBox-X itself traps (a WebAssembly RuntimeError in its
// DOS_CloseFile, seen at a program's end after it wrote a file): the run
// is then made again from the start, in a fresh DOSBox-X, since nothing of
// a failed run reaches the host. A run that gives no result in the time
// allowed (no marker, or no status) ends with status 75, nothing written
// back: tests/dos/kaltomod-dos runs it once more.
// KALTOMOD_DOSX_EMULATORS: the package's directory.
// KALTOMOD_DOS_TIME_LIMIT: the seconds all tries may take (default 60).
// KALTOMOD_DOS_RUNS_AGAIN: a file that gets a line "trap: ..." for each run
// made again after a trap.
// KALTOMOD_DOSX_CPU: the processor DOSBox-X emulates (its cputype, such as
// 8086 or 286); unset, its default.
// KALTOMOD_DOSX_MEMORY_KB: the memory it gives the machine, in KiB (its
// memsizekb); unset, 16 MiB.
"use strict";
const fs = require("fs");
const path = require("path");
const { Worker, isMainThread, parentPort, workerData } = require("worker_threads");

const [scratch, programs, cwd, ...args] = isMainThread ? process.argv.slice(2) : [];
const marker = "KALTOMOD-DOSX-DONE";
const largest = 1 << 20;  // a bigger file is no driver or table: left out

function fail(message) {
  process.stderr.write(`dosx-run: ${message}\n`);
  process.exit(125);
}

// --- a zip of stored entries, which is all a bundle needs ---

const crcTable = new Uint32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// entries: [name, Buffer or null for a directory]
function zip(entries) {
  const locals = [], centrals = [];
  let offset = 0;
  for (const [entry, data] of entries) {
    const name = Buffer.from(data ? entry : entry + "/");
    const body = data || Buffer.alloc(0);
    const crc = crc32(body);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(10, 4);  // version needed: 1.0, stored
    local.writeUInt16LE(0x800, 6);  // the name in UTF-8, as the host has it
    local.writeUInt16LE(0x21, 12);  // 1980-01-01 00:00
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(body.length, 18);
    local.writeUInt32LE(body.length, 22);
    local.writeUInt16LE(name.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(10, 4);
    central.writeUInt16LE(10, 6);
    central.writeUInt16LE(0x800, 8);
    central.writeUInt16LE(0x21, 14);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(body.length, 20);
    central.writeUInt32LE(body.length, 24);
    central.writeUInt16LE(name.length, 28);
    central.writeUInt32LE(data ? 0 : 0x10, 38);  // MS-DOS directory attribute
    central.writeUInt32LE(offset, 42);
    locals.push(local, name, body);
    centrals.push(central, name);
    offset += local.length + name.length + body.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return new Uint8Array(Buffer.concat([...locals, directory, end]));
}

// --- what C: holds: host paths, absolute, each a copy of the host's file ---

const copied = new Map();  // host path -> its bytes, as put on C:
const dirs = new Set(["/"]);  // on C:, with every parent
const open = new Set();  // where a file that DOS makes comes back

function addDirs(dir) {
  for (let d = dir; !dirs.has(d); d = path.dirname(d)) dirs.add(d);
}

function addFile(file) {
  let stat;
  try {
    stat = fs.statSync(file);
  } catch {
    return;
  }
  if (stat.isDirectory()) addDirs(file);  // there, but its files are not
  if (!stat.isFile() || stat.size > largest) return;
  try {
    copied.set(file, fs.readFileSync(file));
    addDirs(path.dirname(file));
    open.add(path.dirname(file));
  } catch {
    // unreadable here: DOS could not have read it either
  }
}

function addDirectory(dir) {
  addDirs(dir);
  open.add(dir);
  let names;
  try {
    names = fs.readdirSync(dir);
  } catch {
    return;
  }
  for (const name of names) addFile(path.join(dir, name));
}

// An argument as a host path: C: is the root, "\" is "/", a leading
// option name is not part of it.
function hostPath(arg) {
  let p = arg.replace(/^--?[A-Za-z-]+=/, "").replace(/\\/g, "/").replace(/^[cC]:/, "");
  if (p === "") return null;
  return path.resolve(cwd, p);
}

function gather() {
  addDirectory(cwd);
  for (const arg of args) {
    let p = hostPath(arg);
    if (!p) continue;
    let stat = null;
    try {
      stat = fs.statSync(p);
    } catch {
      // A file DOS may create, in a directory that is there; or the host's
      // file of another case, which DOS, ignoring case, names so.
      const dir = path.dirname(p);
      if (fs.existsSync(dir) && fs.statSync(dir).isDirectory()) {
        addDirs(dir);
        open.add(dir);
        const name = path.basename(p).toLowerCase();
        const same = fs.readdirSync(dir).find((n) => n.toLowerCase() === name);
        if (same) stat = fs.statSync((p = path.join(dir, same)));
      }
    }
    if (stat && stat.isDirectory()) addDirectory(p);
    else if (stat) addFile(p);
  }
}

// --- the bundle ---

function regularFiles(dir) {
  return fs.readdirSync(dir).filter((n) => fs.statSync(path.join(dir, n)).isFile());
}

const conf = `[sdl]
output=surface
[dosbox]
${process.env.KALTOMOD_DOSX_MEMORY_KB ? `memsize=0\nmemsizekb=${process.env.KALTOMOD_DOSX_MEMORY_KB}` : "memsize=16"}
[cpu]
cycles=max
${process.env.KALTOMOD_DOSX_CPU ? `cputype=${process.env.KALTOMOD_DOSX_CPU}` : ""}
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
@echo off
mount c C
mount d D
mount e E
call E:\\RUN.BAT
echo ${marker}
`;

function bundle() {
  const entries = [
    [".jsdos", null],
    [".jsdos/dosbox.conf", Buffer.from(conf.replace(/\n/g, "\r\n"))],
    [".jsdos/jsdos.json", Buffer.from('{"version":"8"}')],
    ["C", null], ["D", null], ["E", null],
  ];
  for (const d of [...dirs].sort()) if (d !== "/") entries.push(["C" + d, null]);
  for (const [file, data] of copied) entries.push(["C" + file, data]);
  for (const name of regularFiles(programs)) entries.push(["D/" + name, fs.readFileSync(path.join(programs, name))]);
  for (const name of regularFiles(scratch)) entries.push(["E/" + name, fs.readFileSync(path.join(scratch, name))]);
  return zip(entries);
}

// --- the run ---

const attempts = 8;

// The path of every file under the node, PREFIX first.
function files(node, prefix, into) {
  for (const n of node.nodes || []) {
    const p = prefix + "/" + n.name;
    if (n.nodes) files(n, p, into);
    else into.push(p);
  }
  return into;
}

// The names in a zip's central directory.
function zipNames(bytes) {
  const names = [];
  const b = Buffer.from(bytes);
  const end = b.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  if (end < 0) return names;
  let at = b.readUInt32LE(end + 16);
  for (let n = b.readUInt16LE(end + 10); n > 0; n--) {
    const length = b.readUInt16LE(at + 28);
    names.push(b.toString("utf8", at + 46, at + 46 + length));
    at += 46 + length + b.readUInt16LE(at + 30) + b.readUInt16LE(at + 32);
  }
  return names;
}

// In a worker thread: one DOSBox-X run of the bundle. Gives back every file
// on C: and E: as [path, bytes], each read once (a second read fails), and
// the paths of the files written during the run.
async function runDosboxX({ bundle, emulatorsDir }) {
  // emulators.js is a browser bundle: it installs itself on window.
  global.window = global;
  global.addEventListener = () => {};
  global.removeEventListener = () => {};
  const dist = path.join(emulatorsDir, "dist") + "/";
  require(dist + "emulators.js");
  const emulators = global.emulators;
  emulators.pathPrefix = dist;
  const ci = await emulators.dosboxXNode(bundle);
  let text = "";
  await new Promise((resolve) => {
    ci.events().onStdout((more) => {
      text += more;
      // Anywhere: the program's own output is shown too, and a NUL in it
      // cuts the rest of its line.
      if (text.includes(marker)) resolve();
    });
  });
  // A zip of what was written since the bundle was unpacked, told by the
  // files' times: the same bytes written again are in it too.
  const changes = await ci.persist(true);
  const written = changes ? zipNames(changes) : [];
  const tree = await ci.fsTree();
  const found = [];
  for (const top of tree.nodes || []) {
    if (top.name !== "C" && top.name !== "E") continue;
    for (const file of files(top, top.name, [])) found.push([file, await ci.fsReadFile(file)]);
  }
  await ci.exit();
  return { found, written };
}

class NoResult extends Error {}

// One run in a fresh worker, given MS to give its result.
function attempt(bundle, emulatorsDir, ms) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(__filename, { workerData: { bundle, emulatorsDir } });
    let result = null, settled = false;
    const end = (settle) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      settle();
    };
    const timer = setTimeout(() => end(() => {
      worker.terminate();
      reject(new NoResult());
    }), ms);
    worker.on("message", (m) => (result = m));
    worker.on("error", (e) => end(() => reject(e)));
    worker.on("exit", () => end(() => (result ? resolve(result) : reject(new NoResult()))));
  });
}

function lower(p) {
  return p.toLowerCase();
}

// Writes DATA over the host's FILE in place, so that a link to it or
// another name of it stays; BEFORE: what it holds (null: not there).
// Returns what went wrong, or null.
function writeHost(file, data, before) {
  let fd = null;
  try {
    fd = fs.openSync(file, before ? "r+" : "w");
    for (let at = 0; at < data.length; ) at += fs.writeSync(fd, data, at, data.length - at, at);
    fs.ftruncateSync(fd, data.length);
    fs.closeSync(fd);
    return null;
  } catch (e) {
    if (fd !== null) fs.closeSync(fd);
    const failed = `${file}: the write-back failed: ${e.code || e.message}`;
    if (!before) {
      fs.rmSync(file, { force: true });
      return `${failed}; the file DOS made is not there`;
    }
    const holds = () => {
      try {
        return fs.readFileSync(file).equals(before);
      } catch {
        return false;
      }
    };
    if (holds()) return `${failed}; it still holds what it held before the run`;
    try {
      fd = fs.openSync(file, "r+");
      fs.writeSync(fd, before, 0, before.length, 0);
      fs.ftruncateSync(fd, before.length);
      fs.closeSync(fd);
    } catch {
      // told below
    }
    return holds() ? `${failed}; what it held before the run was put back`
                   : `${failed}; what it held before the run could not be put back`;
  }
}

// What DOS left: C:'s changes to the host, then OUT, ERR, ST and
// SCREEN to SCRATCH. Returns what went wrong, a line each.
function writeBack({ found, written }) {
  const wrote = new Set(written);
  const onC = new Set(found.map(([file]) => file));
  // A DOS name is the host's file of that name, or of that name in another
  // case where C: has no file of the host's own name (DOS ignores case).
  const byLower = new Map();
  for (const p of copied.keys()) if (!onC.has("C" + p)) byLower.set(lower(p), p);
  const seen = new Set();
  const failures = [];
  const outputs = [];
  for (const [file, bytes] of found) {
    const data = Buffer.from(bytes);
    if (file.startsWith("E/")) {
      const name = file.slice(2);
      if (["OUT", "ERR", "ST", "SCREEN"].includes(name)) outputs.push([path.join(scratch, name), data]);
      continue;
    }
    const dos = file.slice(1);  // "C/x/y" is C:\x\y, the host's /x/y
    let host = copied.has(dos) ? dos : byLower.get(lower(dos));
    if (!host) {
      // DOS made it: under the host's spelling of the directory.
      const dir = [...open].find((d) => lower(d) === lower(path.dirname(dos)));
      if (!dir) continue;
      host = path.join(dir, path.basename(dos));
    }
    seen.add(host);
    let before = copied.get(host);
    if (before && before.equals(data) && !wrote.has(file)) continue;
    // A host file that C: did not hold (too large) is not lost either.
    if (!before && fs.existsSync(host)) before = fs.readFileSync(host);
    const failure = writeHost(host, data, before || null);
    if (failure) failures.push(failure);
  }
  for (const host of copied.keys()) if (!seen.has(host)) fs.rmSync(host, { force: true });
  for (const [file, data] of outputs) fs.writeFileSync(file, data);
  return failures;
}

async function main() {
  const emulatorsDir = process.env.KALTOMOD_DOSX_EMULATORS || "";
  if (!fs.existsSync(path.join(emulatorsDir, "dist", "emulators.js")))
    fail(`no emulators package in ${emulatorsDir || "(KALTOMOD_DOSX_EMULATORS unset)"}`);
  const limit = Number(process.env.KALTOMOD_DOS_TIME_LIMIT || 60) * 1000;
  const start = Date.now();
  gather();
  const zipped = bundle();
  for (let i = 1; ; i++) {
    let result;
    try {
      result = await attempt(zipped, emulatorsDir, Math.max(start + limit - Date.now(), 1));
    } catch (e) {
      if (e instanceof NoResult) break;
      if (!e || e.name !== "RuntimeError" || i === attempts) throw e;
      if (process.env.KALTOMOD_DOS_RUNS_AGAIN)
        fs.appendFileSync(process.env.KALTOMOD_DOS_RUNS_AGAIN, `trap: ${cwd}: ${e.message}\n`);
      continue;
    }
    // The batch file ran to its end but left no status: no result either.
    if (!result.found.some(([file]) => file === "E/ST")) break;
    const failures = writeBack(result);
    if (failures.length) fail(failures.join("\ndosx-run: "));
    return;
  }
  process.stderr.write(`dosx-run: DOSBox-X gave no result in ${Math.round((Date.now() - start) / 1000)} s\n`);
  process.exit(75);
}

if (isMainThread) {
  main().then(
    () => process.exit(0),
    // Not Node's default report, which quotes the whole one-line wdosbox-x.js.
    (e) => fail(`DOSBox-X failed: ${e && e.stack ? e.stack : e}`),
  );
} else {
  // A trap is thrown out of the worker: its "error" event in main.
  runDosboxX(workerData).then((found) => {
    parentPort.postMessage(found);
    process.exit(0);
  });
}
