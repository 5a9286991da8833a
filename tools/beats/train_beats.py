#!/usr/bin/python3
"""Trains the beat tracker's network (platform/analysis/BeatNet.h) and writes its weights.

The inputs are exactly what the game computes: bench/beats writes them for every training file
of the beat corpus (scripts/beat-corpus), including MP3 and Ogg copies it makes itself:

    build/bench/beats/beats_corpus_bench --split train --dump-features ~/.cache/velotunnel/beat-features \
        --with-synth
    tools/beats/train_beats.py ~/.cache/velotunnel/beat-features

Only the corpus's training pieces are read; a few of them are held back as the inner check that
picks the round to keep. The validation pieces are never opened here. Seeds are fixed and the
run is a fixed number of steps (the defaults, which made the weights in the repository, take
about 25 minutes on four busy threads here), so the same features and thread count give the same
weights. With only about twenty pieces to fit, the network overfits soon: dropout and weight
decay are high, and the inner check keeps the best round.

Augmentation works on the log band levels and recomputes their rise with the game's own rule
(the half-wave rectified difference to the frame before): tempo (the frames resampled, the beat
times scaled with them), a tilt and a random gain per band (other mixes and soundfonts), and
the top bands dulled (low-bitrate codecs).

Writes platform/analysis/BeatNetWeights.inc (the blob the game builds in), tests/tools/
BeatNetCheck.inc (PyTorch's outputs on a fixed input, which the game's forward pass must
reproduce) and, with --blob, the
same bytes as a file. Needs python3-torch and python3-numpy (scripts/setup train): Debian's own
python, hence /usr/bin/python3 rather than whatever python3 is first on the path.
"""
import argparse
import math
import os
import struct
import sys
import time

import numpy as np
import torch
import torch.nn as nn
import torch.nn.functional as F

BANDS = 40
DIMS = 2 * BANDS
FPS = 100.0


def read_features(path):
    with open(path, "rb") as f:
        magic, frames, dims = struct.unpack("<III", f.read(12))
        if magic != 0x46425456 or dims != DIMS:
            raise SystemExit(f"{path}: not a beat feature file of {DIMS} columns")
        data = np.frombuffer(f.read(), dtype="<f4")
    return data.reshape(frames, dims)


def read_truth(path):
    beats, downs = [], []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) < 2:
                continue
            t, pos = float(parts[0]), int(parts[1])
            beats.append(t)
            if pos == 1:
                downs.append(t)
    return np.array(beats), np.array(downs)


def rise(levels):
    d = np.zeros_like(levels)
    d[1:] = np.maximum(0.0, levels[1:] - levels[:-1])
    return d


def targets(times, frames):
    """1 on the frame of each event, a half on its neighbours: the beat is there to 10 ms."""
    y = np.zeros(frames, dtype=np.float32)
    for t in times:
        i = int(round(t * FPS))
        for j, v in ((i - 1, 0.5), (i + 1, 0.5), (i, 1.0)):
            if 0 <= j < frames:
                y[j] = max(y[j], v)
    return y


class BeatTcn(nn.Module):
    def __init__(self, channels, blocks, kernel, dropout):
        super().__init__()
        self.kernel = kernel
        self.inp = nn.Conv1d(DIMS, channels, kernel, padding=kernel // 2)
        self.convs = nn.ModuleList()
        self.mixes = nn.ModuleList()
        for b in range(blocks):
            d = 1 << b
            self.convs.append(nn.Conv1d(channels, channels, kernel, dilation=d, padding=d * (kernel // 2)))
            self.mixes.append(nn.Conv1d(channels, channels, 1))
        self.out = nn.Conv1d(channels, 2, 1)
        self.drop = nn.Dropout(dropout)

    def forward(self, x):  # x: batch x DIMS x frames; returns logits batch x 2 x frames
        x = F.elu(self.inp(x))
        for conv, mix in zip(self.convs, self.mixes):
            x = x + mix(self.drop(F.elu(conv(x))))
        return self.out(x)


def export(model, channels, blocks, kernel):
    """The blob BeatNet::Load reads: header, then every weight as [tap][input][output]."""
    sd = {k: v.detach().cpu().numpy().astype("<f4") for k, v in model.state_dict().items()}
    parts = [sd["inp.weight"].transpose(2, 1, 0), sd["inp.bias"]]
    for b in range(blocks):
        parts += [sd[f"convs.{b}.weight"].transpose(2, 1, 0), sd[f"convs.{b}.bias"],
                  sd[f"mixes.{b}.weight"][:, :, 0].transpose(1, 0), sd[f"mixes.{b}.bias"]]
    parts += [sd["out.weight"][:, :, 0].transpose(1, 0), sd["out.bias"]]
    flat = np.concatenate([np.ascontiguousarray(p).reshape(-1) for p in parts]).astype("<f4")
    head = b"VTBN" + struct.pack("<IIIIII", 1, DIMS, channels, blocks, kernel, flat.size)
    return head + flat.tobytes()


def import_blob(blob):
    """The model a blob holds (the inverse of export), to rewrite the files from it."""
    version, dims, channels, blocks, kernel, count = struct.unpack("<IIIIII", blob[4:28])
    if blob[:4] != b"VTBN" or version != 1 or dims != DIMS:
        raise SystemExit("not a beat network weights blob this script writes")
    flat = np.frombuffer(blob[28:], dtype="<f4")
    model = BeatTcn(channels, blocks, kernel, dropout=0.1)
    at = 0

    def take(shape):
        nonlocal at
        n = int(np.prod(shape))
        part = flat[at:at + n].reshape(shape)
        at += n
        return part

    sd = {"inp.weight": take((kernel, DIMS, channels)).transpose(2, 1, 0), "inp.bias": take((channels,))}
    for b in range(blocks):
        sd[f"convs.{b}.weight"] = take((kernel, channels, channels)).transpose(2, 1, 0)
        sd[f"convs.{b}.bias"] = take((channels,))
        sd[f"mixes.{b}.weight"] = take((channels, channels)).transpose(1, 0)[:, :, None]
        sd[f"mixes.{b}.bias"] = take((channels,))
    sd["out.weight"] = take((channels, 2)).transpose(1, 0)[:, :, None]
    sd["out.bias"] = take((2,))
    model.load_state_dict({k: torch.from_numpy(np.ascontiguousarray(v)) for k, v in sd.items()})
    return model, channels, blocks, kernel


CHECK_FRAMES = 400


def check_input():
    """A fixed input both sides can make bit for bit (a 32-bit LCG): the tests run the game's
    forward pass on it and compare with PyTorch's outputs written beside it."""
    state, out = 28, np.zeros((CHECK_FRAMES, DIMS), dtype=np.float32)
    for t in range(CHECK_FRAMES):
        for d in range(DIMS):
            state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
            out[t, d] = np.float32((state >> 8) / 16777216.0 * 3.0)
    return out


def write_check(path, model):
    model.eval()
    with torch.no_grad():
        probs = torch.sigmoid(model(torch.from_numpy(check_input().T[None].copy())))[0].numpy()
    lines = ["// Written by tools/beats/train_beats.py with BeatNetWeights.inc; do not edit.",
             "// PyTorch's beat and downbeat outputs for the network on the check input.",
             f"const float kBeatNetCheck[2][{CHECK_FRAMES}] = {{"]
    for row in probs:
        lines.append("    {" + ",".join(f"{v:.7g}f" for v in row) + "},")
    lines.append("};")
    with open(path + ".tmp", "w") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(path + ".tmp", path)


def write_inc(path, blob, note):
    lines = [f"// Written by tools/beats/train_beats.py ({note}); do not edit.",
             "// The beat network's weights as BeatNet::Load reads them.",
             f"alignas(4) const unsigned char kBeatNetWeights[{len(blob)}] = {{"]
    for i in range(0, len(blob), 24):
        lines.append("    " + ",".join(str(b) for b in blob[i:i + 24]) + ",")
    lines.append("};")
    with open(path + ".tmp", "w") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(path + ".tmp", path)


class Item:
    def __init__(self, row, folder):
        self.piece, self.variant, self.codec = row["piece"], row["variant"], row["codec"]
        feats = read_features(os.path.join(folder, row["features"]))
        self.levels = np.array(feats[:, :BANDS])
        beats, downs = read_truth(row["truth"])
        self.beats, self.downs = beats, downs


def make_example(item, rng, frames, augment):
    levels, beats, downs = item.levels, item.beats, item.downs
    if augment:
        stretch = math.exp(rng.uniform(math.log(0.8), math.log(1.25)))
        n = int(len(levels) * stretch)
        src = np.arange(n) / stretch
        i0 = np.clip(np.floor(src).astype(int), 0, len(levels) - 1)
        i1 = np.clip(i0 + 1, 0, len(levels) - 1)
        fr = (src - i0)[:, None]
        levels = levels[i0] * (1 - fr) + levels[i1] * fr
        beats, downs = beats * stretch, downs * stretch
        # Other mixes: per-band gain and a tilt, applied to the level before its logarithm.
        lin = np.expm1(levels)
        tilt = rng.uniform(-0.6, 0.6) * np.linspace(-1, 1, BANDS)
        gain = np.exp(tilt + rng.normal(0, 0.15, BANDS))
        if rng.random() < 0.3:  # a low-bitrate codec's missing top
            cut = int(rng.integers(BANDS - 8, BANDS - 2))
            gain[cut:] *= np.exp(-np.arange(BANDS - cut) * rng.uniform(0.5, 2.0))
        levels = np.log1p(lin * gain[None, :]).astype(np.float32)
    total = len(levels)
    if total > frames:
        start = int(rng.integers(0, total - frames))
    else:
        start = 0
    end = min(total, start + frames)
    x = np.concatenate([levels, rise(levels)], axis=1)[start:end]
    yb = targets(beats, total)[start:end]
    yd = targets(downs, total)[start:end]
    return x.astype(np.float32), yb, yd


def batch(items, rng, size, frames, augment):
    xs, ys = [], []
    for _ in range(size):
        x, yb, yd = make_example(items[int(rng.integers(len(items)))], rng, frames, augment)
        pad = frames - len(x)
        if pad > 0:
            x = np.pad(x, ((0, pad), (0, 0)))
            yb, yd = np.pad(yb, (0, pad)), np.pad(yd, (0, pad))
        xs.append(x.T)
        ys.append(np.stack([yb, yd]))
    return torch.from_numpy(np.stack(xs)), torch.from_numpy(np.stack(ys))


def inner_loss(model, items):
    model.eval()
    total, count = 0.0, 0
    with torch.no_grad():
        for it in items:
            x = np.concatenate([it.levels, rise(it.levels)], axis=1).T[None].astype(np.float32)
            y = np.stack([targets(it.beats, x.shape[2]), targets(it.downs, x.shape[2])])[None]
            logits = model(torch.from_numpy(x))
            total += F.binary_cross_entropy_with_logits(logits, torch.from_numpy(y), reduction="sum").item()
            count += y.size
    model.train()
    return total / max(1, count)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("features", help="folder bench/beats --dump-features wrote")
    ap.add_argument("--out", default=os.path.join(here, "..", "..", "platform", "analysis", "BeatNetWeights.inc"))
    ap.add_argument("--check", default=os.path.join(here, "..", "..", "tests", "tools", "BeatNetCheck.inc"))
    ap.add_argument("--blob", help="also write the weights blob to this file")
    ap.add_argument("--steps", type=int, default=7000)
    ap.add_argument("--threads", type=int, default=4)
    ap.add_argument("--seed", type=int, default=28)
    ap.add_argument("--channels", type=int, default=20)
    ap.add_argument("--blocks", type=int, default=10)
    ap.add_argument("--kernel", type=int, default=3)
    ap.add_argument("--frames", type=int, default=3000, help="frames per training excerpt")
    ap.add_argument("--batch", type=int, default=8)
    ap.add_argument("--down-weight", type=float, default=1.0, help="of the downbeat loss")
    ap.add_argument("--dropout", type=float, default=0.3)
    ap.add_argument("--weight-decay", type=float, default=0.05)
    ap.add_argument("--from-blob", help="no training: rewrite the files from this weights blob")
    args = ap.parse_args()
    if args.from_blob:
        with open(args.from_blob, "rb") as f:
            model, channels, blocks, kernel = import_blob(f.read())
        blob = export(model, channels, blocks, kernel)
        write_inc(args.out, blob, f"from {os.path.basename(args.from_blob)}")
        write_check(args.check, model)
        print(f"wrote {args.out} and {args.check}")
        return 0

    torch.set_num_threads(args.threads)
    torch.manual_seed(args.seed)
    np.random.seed(args.seed)
    rng = np.random.default_rng(args.seed)

    rows = []
    with open(os.path.join(args.features, "index.tsv")) as f:
        head = f.readline().rstrip("\n").split("\t")
        for line in f:
            rows.append(dict(zip(head, line.rstrip("\n").split("\t"))))
    # "extra": our synthesizer's songs and click tracks (--with-synth), fitted, never checked.
    rows = [r for r in rows if r["split"] in ("train", "extra")]
    pieces = sorted({r["piece"] for r in rows if r["split"] == "train"})
    # The inner check: every sixth training piece, whole (all its variants and copies).
    inner = set(pieces[3::6])
    items = [Item(r, args.features) for r in rows]
    fit = [it for it in items if it.piece not in inner]
    check = [it for it in items if it.piece in inner and it.codec == "wav"]
    print(f"{len(fit)} files ({sum(r['split'] == 'extra' for r in rows)} of our own) of "
          f"{len(pieces) - len(inner)} pieces to fit, "
          f"{len(check)} files of {len(inner)} pieces to check", flush=True)

    model = BeatTcn(args.channels, args.blocks, args.kernel, dropout=args.dropout)
    params = sum(p.numel() for p in model.parameters())
    print(f"{params} weights", flush=True)
    opt = torch.optim.AdamW(model.parameters(), lr=2e-3, weight_decay=args.weight_decay)
    start = time.time()
    best, best_state, step = float("inf"), None, 0
    steps_per_round = 200
    loss = torch.tensor(0.0)
    while step < args.steps:
        for _ in range(min(steps_per_round, args.steps - step)):
            x, y = batch(fit, rng, args.batch, args.frames, augment=True)
            logits = model(x)
            loss = (F.binary_cross_entropy_with_logits(logits[:, 0], y[:, 0]) +
                    args.down_weight * F.binary_cross_entropy_with_logits(logits[:, 1], y[:, 1]))
            opt.zero_grad()
            loss.backward()
            opt.step()
            step += 1
        # The learning rate falls to a tenth by the end.
        frac = step / args.steps
        for g in opt.param_groups:
            g["lr"] = 2e-3 * (0.1 ** frac)
        check_loss = inner_loss(model, check)
        if check_loss < best:
            best = check_loss
            best_state = {k: v.clone() for k, v in model.state_dict().items()}
        print(f"step {step:6d}  {time.time() - start:6.0f} s  train {loss.item():.4f}  "
              f"check {check_loss:.5f}{'  *' if check_loss == best else ''}", flush=True)
    if best_state is not None:
        model.load_state_dict(best_state)
    blob = export(model, args.channels, args.blocks, args.kernel)
    note = f"seed {args.seed}, {params} weights, {step} steps, inner check loss {best:.5f}"
    write_inc(args.out, blob, note)
    write_check(args.check, model)
    if args.blob:
        with open(args.blob, "wb") as f:
            f.write(blob)
    print(f"wrote {args.out} ({len(blob)} bytes)")


if __name__ == "__main__":
    sys.exit(main())
