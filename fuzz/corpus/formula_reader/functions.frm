dX/dt= sin(X) + exp[-(Y^2)] / {1 + abs(t)};
dY/dt= 1.5e-3*X
 - sqrt(Y);
