dX / dt= 1;
d_x/dt=1;
DX/DN=2;
