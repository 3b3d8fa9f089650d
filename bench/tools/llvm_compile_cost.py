#!/usr/bin/python3
"""What LLVM 14 costs to compile the coupled lattice's formulas as native code, for comparison
with the engine's code generator (BM_MakeNative in zorv_bench).

Writes the n formulas of the lattice X_i = (1-E)*f(X_i) + E/2*(f(X_i-1) + f(X_i+1)),
f(x) = R*x*(1-x), as one LLVM IR function of float operations with the engine's checks (a
variable undefined at the call's start, the finite check of the result, a failure path per
formula), and times llc-14 on it at -O0 and -O2. Usage: llvm_compile_cost.py [n...]
"""

import subprocess
import sys
import tempfile
import time


def formula_ir(i, n):
    left, right = (i - 1) % n, (i + 1) % n
    lines = []
    ssa = lambda name: f"%{name}{i}"

    def load(var, name):
        lines.append(f"  {ssa(name + 'p')} = getelementptr float, float* %src, i64 {var + 1}")
        lines.append(f"  {ssa(name)} = load float, float* {ssa(name + 'p')}")
        lines.append(f"  {ssa(name + 'up')} = getelementptr i8, i8* %prev, i64 {var + 1}")
        lines.append(f"  {ssa(name + 'u')} = load i8, i8* {ssa(name + 'up')}")
        lines.append(f"  {ssa(name + 'ub')} = icmp ne i8 {ssa(name + 'u')}, 0")

    def f(x, name):
        lines.append(f"  {ssa(name + 'a')} = fmul float %r, {x}")
        lines.append(f"  {ssa(name + 'b')} = fsub float 1.0, {x}")
        lines.append(f"  {ssa(name)} = fmul float {ssa(name + 'a')}, {ssa(name + 'b')}")
        return ssa(name)

    load(i, "x")
    load(left, "l")
    load(right, "q")
    fx = f(ssa("x"), "fx")
    fl = f(ssa("l"), "fl")
    fr = f(ssa("q"), "fr")
    lines += [
        f"  {ssa('e1')} = fsub float 1.0, %e",
        f"  {ssa('t1')} = fmul float {ssa('e1')}, {fx}",
        f"  {ssa('e2')} = fdiv float %e, 2.0",
        f"  {ssa('s')} = fadd float {fl}, {fr}",
        f"  {ssa('t2')} = fmul float {ssa('e2')}, {ssa('s')}",
        f"  {ssa('v')} = fadd float {ssa('t1')}, {ssa('t2')}",
        f"  {ssa('m')} = call float @llvm.fabs.f32(float {ssa('v')})",
        f"  {ssa('bad')} = fcmp ugt float {ssa('m')}, 0x47EFFFFFE0000000",
        f"  {ssa('u1')} = or i1 {ssa('xub')}, {ssa('lub')}",
        f"  {ssa('u2')} = or i1 {ssa('u1')}, {ssa('qub')}",
        f"  {ssa('fail')} = or i1 {ssa('u2')}, {ssa('bad')}",
        f"  br i1 {ssa('fail')}, label %failed{i}, label %store{i}",
        f"store{i}:",
        f"  {ssa('dp')} = getelementptr float, float* %dst, i64 {i + 1}",
        f"  store float {ssa('v')}, float* {ssa('dp')}",
        f"  br label %next{i}",
        f"failed{i}:",
        f"  {ssa('fp')} = getelementptr i8, i8* %undef, i64 {i + 1}",
        f"  store i8 1, i8* {ssa('fp')}",
        f"  br label %next{i}",
        f"next{i}:",
    ]
    return "\n".join(lines)


def module_ir(n):
    body = "\n".join(formula_ir(i, n) for i in range(n))
    return (
        "declare float @llvm.fabs.f32(float)\n"
        "define void @lattice(float* %src, float* %dst, i8* %prev, i8* %undef, float* %c) {\n"
        "entry:\n"
        "  %rp = getelementptr float, float* %c, i64 1\n"
        "  %r = load float, float* %rp\n"
        "  %ep = getelementptr float, float* %c, i64 2\n"
        "  %e = load float, float* %ep\n"
        f"{body}\n"
        "  ret void\n"
        "}\n"
    )


def time_llc(path, level):
    start = time.perf_counter()
    subprocess.run(["llc-14", level, "-filetype=obj", path, "-o", "/dev/null"], check=True)
    return time.perf_counter() - start


def main():
    sizes = [int(a) for a in sys.argv[1:]] or [1, 1000, 4000, 16000]
    for n in sizes:
        with tempfile.NamedTemporaryFile("w", suffix=".ll") as ir:
            ir.write(module_ir(n))
            ir.flush()
            for level in ("-O0", "-O2"):
                print(f"{n:6d} formulas llc-14 {level}: {time_llc(ir.name, level) * 1000:9.1f} ms",
                      flush=True)


if __name__ == "__main__":
    main()
