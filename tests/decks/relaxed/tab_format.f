c	the mean of n numbers, typed at a terminal in tab format
!	comments may begin with c, !, * or d
	dimension x(100)
	type 10
10	format (' how many numbers?')
	accept 20, n
20	format (i5)
	sum = 0.0
	do 30 i = 1, n
	accept 40, x(i)
40	format (f10.4)
30	sum = sum + x(i)
	if (n .gt. 0) goto 50
	type 60
60	format (' no numbers')
	stop
50	xmean = sum /
	1  n
d	type 70, sum
	type 70, xmean
70	format (' mean =', f10.4)
	stop
	end
	subroutine swap (a, b)
	t = a
	a = b
	b = t
	return
	end
