dX/dt= 1/(3 - t);
dY/dt= 2*X;
