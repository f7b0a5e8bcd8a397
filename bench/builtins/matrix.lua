-- a, b, c: two 200x200 matrices of reals in flat arrays, multiplied five times
local n = 200
local a, b, c = {}, {}, {}
for i = 1, n * n do
  a[i] = i * 0.001
  b[i] = i * 0.002
  c[i] = 0
end
for _ = 1, 5 do
  for i = 0, n - 1 do
    for j = 0, n - 1 do
      local sum = 0
      for k = 0, n - 1 do
        sum = sum + a[i * n + k + 1] * b[k * n + j + 1]
      end
      c[i * n + j + 1] = sum
    end
  end
end
