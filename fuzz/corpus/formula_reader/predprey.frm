dX/dt= a*X - b*X*Y;
dY/dt= -c*Y + d*X*Y;
