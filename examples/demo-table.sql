create table [People] (
[ID] Long not null CONSTRAINT pk_People PRIMARY KEY,
[Full Name] Text(50),
[Born] DateTime,
[Salary] Currency,
[Active] YesNo,
[Code] Text(10)
)
